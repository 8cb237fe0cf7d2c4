#pragma once
// Helpers of the report tests: shipped templates laid into the test's data
// folder, assets written directly, and the previews that opened.
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "reports/printtemplate.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"

#include <QFile>
#include <QTest>

// Compiled into kvcore; a test calls this once before using them.
inline void initShippedTemplates() {
    Q_INIT_RESOURCE(templates);
    Q_INIT_RESOURCE(reports);
}

// Copies a shipped template (":/reports/<name>.rmf") to report/<name>.rmf.
inline bool layDownTemplate(const QString& name) {
    const QString target = PrintFromTemplate::templatePath(name);
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(":/reports/%1.rmf").arg(name), target)) return false;
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

struct TestAsset {
    QString zcbh;
    QString sybm;
    QString zcfl = QStringLiteral("类A");
    qint64 zcsl = 1;
    Money yz = Money::fromInt(100);
    Money jz = Money::fromInt(80);
    QString cfdd;
    QString zcmc = QStringLiteral("电脑");
};

inline void addAsset(const TestAsset& a) {
    const Money ljzj = a.yz - a.jz;
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into zcinfo (zcbh, zcmc, sybm, zcfl, zcsl, yz, ljzj, jz, cfdd) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {a.zcbh, a.zcmc, a.sybm, a.zcfl, a.zcsl, a.yz.toDb(), ljzj.toDb(), a.jz.toDb(), a.cfdd});
}

// Keeps the prepared report of every preview opened (and closes it).
struct PreviewKeeper {
    QList<PreparedReport> reports;
    ModalRecorder modal{[this](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) reports << p->prepared();
        return int(QDialog::Rejected);
    }};
};

// The memo texts of every page in order.
inline QStringList allTexts(const PreparedReport& p) {
    QStringList out;
    for (int i = 0; i < p.pageCount(); ++i)
        out << p.texts(i);
    return out;
}

// The texts of an object on every page, in print order.
inline QStringList objectTexts(const PreparedReport& p, const QString& object) {
    QStringList out;
    for (int i = 0; i < p.pageCount(); ++i)
        for (const PreparedItem& it : p.items(i, object))
            out << it.text;
    return out;
}

// The texts of a page wider than their box (where printing cuts them), as
// "object page n: text", at the size each is printed.
inline QStringList textsWiderThanTheirBox(const PreparedReport& p, int page) {
    QStringList out;
    for (const PreparedItem& it : p.page(page).items) {
        if (it.text.isEmpty()) continue;
        const ReportObject& o = *it.object;
        QSizeF box = it.rect.size();
        if (o.rotation == 90 || o.rotation == 270) box.transpose();
        const double width = box.width() - 2 * ReportRender::TextInset;
        const QFont font = ReportRender::font(o.font, it.fontSize > 0 ? it.fontSize : o.font.size);
        // Only the width counts: a line's height is the font's, not the text's.
        if (!ReportRender::textFits(font, ReportRender::textFlags(o), QSizeF(width, 1e6), it.text))
            out << QStringLiteral("%1 page %2: %3").arg(o.name).arg(page + 1).arg(it.text);
    }
    return out;
}

// Whether a box (a line's may have no width or height) lies within an area,
// give or take `slack` (mm).
inline bool within(const QRectF& area, const QRectF& box, double slack = 1e-3) {
    const QRectF b = box.normalized();
    return b.left() >= area.left() - slack && b.right() <= area.right() + slack &&
           b.top() >= area.top() - slack && b.bottom() <= area.bottom() + slack;
}

// Two prepared reports print the same: pages, objects, boxes and texts.
inline bool samePages(const PreparedReport& a, const PreparedReport& b, QString* why) {
    if (a.pageCount() != b.pageCount()) {
        *why = QStringLiteral("%1 pages against %2").arg(a.pageCount()).arg(b.pageCount());
        return false;
    }
    if (a.pageSetup.width != b.pageSetup.width || a.pageSetup.height != b.pageSetup.height ||
        a.pageSetup.margins != b.pageSetup.margins) {
        *why = QStringLiteral("page set-up differs");
        return false;
    }
    for (int p = 0; p < a.pageCount(); ++p) {
        const auto x = a.page(p).items;
        const auto y = b.page(p).items;
        if (x.size() != y.size()) {
            *why = QStringLiteral("page %1: %2 items against %3").arg(p + 1).arg(x.size()).arg(y.size());
            return false;
        }
        for (size_t i = 0; i < x.size(); ++i) {
            const PreparedItem& u = x[i];
            const PreparedItem& v = y[i];
            const bool same =
                u.object->kind == v.object->kind && u.object->name == v.object->name &&
                qAbs(u.rect.x() - v.rect.x()) < 1e-6 && qAbs(u.rect.y() - v.rect.y()) < 1e-6 &&
                qAbs(u.rect.width() - v.rect.width()) < 1e-6 &&
                qAbs(u.rect.height() - v.rect.height()) < 1e-6 && u.text == v.text && u.value == v.value &&
                u.fontSize == v.fontSize && u.object->font.family == v.object->font.family &&
                u.object->font.size == v.object->font.size && u.object->font.bold == v.object->font.bold &&
                u.object->frame == v.object->frame && u.object->align == v.object->align &&
                u.object->lineWidth == v.object->lineWidth && u.object->rotation == v.object->rotation &&
                u.object->picture == v.object->picture;
            if (!same) {
                *why = QStringLiteral("page %1 item %2 (%3) differs: \"%4\" / \"%5\"")
                           .arg(p + 1)
                           .arg(i)
                           .arg(u.object->name, u.text, v.text);
                return false;
            }
        }
    }
    return true;
}
