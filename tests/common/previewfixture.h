#pragma once
// What the print preview's tests share: a list over generated assets with a
// remark column, its preview opened and shown active, keys sent where the
// keyboard sends them, the page's scroll bar and the picture shown.
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"
#include "widgets/listroutines.h"
#include "widgets/pagepreview.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace PreviewFixture {

inline const QString TransferList = QStringLiteral("Tfrmzcgl_zcdb_info.DBGridEh1"); // 资产调拨情况列表

// A grid over `rows` assets with a remark column, read beside the window.
inline void remarkGrid(DataGrid& g, QSqlDatabase db, int rows) {
    Sql::exec(db,
              QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "INSERT INTO zcinfo (zcbh, zcmc, bz) SELECT 'B' || i, '名称' || i, '备注' || i FROM n"),
              {rows});
    g.model()->setSchemaTable(QStringLiteral("zcinfo"));
    g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                  {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 150, true},
                  {QStringLiteral("bz"), QStringLiteral("备注"), 200, true}});
    QVERIFY(g.setQuery(db, QStringLiteral("SELECT * FROM zcinfo ORDER BY id")));
}

// Opens the transfer list's preview over `g`, shows it active and runs
// `body` on it once its first page is shown.
inline void withPreview(DataGrid& g, const std::function<void(PagePreview*)>& body) {
    bool ran = false;
    ModalRecorder modal([&](QDialog* d) {
        auto* p = qobject_cast<PagePreview*>(d);
        if (!p) return int(QDialog::Rejected);
        p->show();
        QApplication::setActiveWindow(p);
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(p, 60000));
            QTRY_VERIFY_WITH_TIMEOUT(p->isPageShown(), 60000);
            ran = true;
            body(p);
        }();
        p->hide();
        return int(QDialog::Rejected);
    });
    QVERIFY(PrintGridList(&g, listTexts(TransferList)));
    QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
    QVERIFY(ran);
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

inline QScrollBar* pageBar(PagePreview* p) {
    return findWidget<QScrollArea>(p, QStringLiteral("ScrollPage"))->verticalScrollBar();
}

// The picture the preview shows.
inline QImage shownPicture(PagePreview* p) {
    return findWidget<QLabel>(p, QStringLiteral("LblPage"))->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace PreviewFixture
