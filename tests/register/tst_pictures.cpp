// The picture list of an asset and its dialog: files accepted and refused,
// add, modify, delete, view-only and the main window's view command.
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zcgl_add_picture.h"
#include "register/zcgl_add_picture_view.h"
#include "widgets/datagrid.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

// Covers the picture dialog and list form. A stub file chooser and ModalRecorder stand in for user
// interaction, and the zctp table is read back to check what was written.
class TestPictures : public QObject {
    Q_OBJECT

    // Writes a 40x30 picture in the given format (or raw bytes) to the test folder.
    static QString writeFile(TestDb& t, const QString& name, const char* format, const QByteArray& raw = {}) {
        // The file goes into the TestDb folder. With a null format, raw is written as-is, which
        // lets tests create empty, mislabelled or oversized files.
        const QString path = t.dir() + QLatin1Char('/') + name;
        if (format) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            image.save(path, format);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(raw);
        }
        return path;
    }
    // Stores a picture through the same Pictures::readFile path the dialog uses, reading a freshly
    // written BMP, and returns the result of Pictures::add for the given code and description.
    static qint64 storePicture(TestDb& t, const QString& code, const QString& description) {
        QString error;
        const auto p = Pictures::readFile(writeFile(t, QStringLiteral("p.bmp"), "BMP"), &error);
        return Pictures::add(code, description, *p);
    }
    // Summarises zctp in id order as code/description/type/flag, where the flag is 1 when the
    // photo has bytes, e.g. "A1/正面/jpg/1". Rows are joined with ';', and an empty table gives an
    // empty string.
    static QString stored(TestDb& t) {
        QStringList rows;
        QSqlQuery q =
            Sql::exec(t.db(), QStringLiteral("SELECT zcbh, tpmc, photo_type, length(photo) FROM zctp "
                                             "ORDER BY id"));
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                        .arg(q.value(3).toInt() > 0);
        return rows.join(QLatin1Char(';'));
    }
    // Replaces the dialog's file chooser with one that returns path, so BtnSelectPic needs no real
    // file dialog.
    static void choose(const QString& path) {
        Tfrmzcgl_add_picture_add::setFileChooser([path](QWidget*) { return path; });
    }
    static PictureView* image(QWidget* w) { return findWidget<PictureView>(w, "Image1"); }

  private slots:
    // QtTest calls cleanup after every test function, so a stub chooser never leaks into the next
    // test.
    void cleanup() { Tfrmzcgl_add_picture_add::setFileChooser({}); }

    // Each row names a file and either an image format to write or raw bytes. It also gives the
    // expected refusal text, if any, and the stored type; the comments after the columns say what
    // an empty value in each means.
    void chosenFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format"); // empty: raw bytes
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("message"); // empty: accepted (or ignored)
        QTest::addColumn<QString>("type");    // empty: nothing stored
        // Extension matching ignores case, and both .JPEG and .jpg are stored with the type jpg.
        QTest::newRow("jpeg upper case") << "photo.JPEG" << QByteArray("JPG") << QByteArray() << ""
                                         << "jpg";
        QTest::newRow("jpg") << "photo.jpg" << QByteArray("JPG") << QByteArray() << ""
                             << "jpg";
        QTest::newRow("bmp upper case") << "photo.BMP" << QByteArray("BMP") << QByteArray() << ""
                                        << "bmp";
        QTest::newRow("png") << "photo.png" << QByteArray("PNG") << QByteArray() << ""
                             << "png";
        // An unknown extension gives no message and shows no image, so OK later reports that no
        // picture was chosen.
        QTest::newRow("other extension ignored") << "photo.gif" << QByteArray("PNG") << QByteArray() << ""
                                                 << "";
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << QByteArray()
                                    << "所选择的图片文件是空文件（0字节），请重新选择！"
                                    << "";
        QTest::newRow("text named jpg") << "notes.jpg" << QByteArray() << QByteArray("not a picture\n")
                                        << "所选择的文件不是有效的图片文件，请重新选择！"
                                        << "";
        // A valid PNG under a .bmp name is refused, so data that decodes in some format is not
        // enough to be accepted.
        QTest::newRow("png named bmp") << "photo.bmp" << QByteArray("PNG") << QByteArray()
                                       << "所选择的文件不是有效的图片文件，请重新选择！"
                                       << "";
        // A real JPEG padded after its end: decoders ignore the tail, so only
        // the size decides.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(&buffer, "JPG"));
        // atLimit pads a real JPEG with zero bytes to exactly MaxFileBytes. The next row adds one
        // more byte, and that file is refused.
        const QByteArray atLimit = jpeg + QByteArray(Pictures::MaxFileBytes - jpeg.size(), '\0');
        QTest::newRow("exactly 10 MB") << "large.jpg" << QByteArray() << atLimit << ""
                                       << "jpg";
        QTest::newRow("one byte over 10 MB") << "huge.jpg" << QByteArray() << atLimit + '\0'
                                             << "所选择的图片文件大于10MB，不能添加！请选择较小的图片。"
                                             << "";
    }
    // Flow under test: choose a file, type a description with surrounding spaces, then select.
    // Next comes any refusal message, whether the preview shows an image, and finally what OK
    // stores or refuses.
    void chosenFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, raw);
        QFETCH(QString, message);
        QFETCH(QString, type);
        TestDb t;
        choose(writeFile(t, name, format.isEmpty() ? nullptr : format.constData(), raw));
        Tfrmzcgl_add_picture_add dialog(QStringLiteral("A1"), std::nullopt);
        findWidget<QLineEdit>(&dialog, "Edttpms")->setText(QStringLiteral(" 正面 "));
        findWidget<QPushButton>(&dialog, "BtnSelectPic")->click();
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().lastText(), message);
            QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        }
        QCOMPARE(image(&dialog)->hasImage(), !type.isEmpty());
        // Messages are cleared so that lastText below reflects only the OK click.
        t.messages().clear();
        findWidget<QPushButton>(&dialog, "Btnok")->click();
        if (type.isEmpty()) {
            QCOMPARE(t.messages().lastText(), QStringLiteral("请选择资产图片！"));
            QCOMPARE(stored(t), QString());
            return;
        }
        QCOMPARE(t.messages().lastText(), QStringLiteral("图片添加成功！"));
        // The description is stored trimmed, without the spaces typed around it.
        QCOMPARE(stored(t), QStringLiteral("A1/正面/%1/1").arg(type));
        // The dialog stays open, emptied for the next picture.
        QVERIFY(!image(&dialog)->hasImage());
        QCOMPARE(findWidget<QLineEdit>(&dialog, "Edttpms")->text(), QString());
        // A result of 0 means the dialog was neither accepted nor rejected by the successful add,
        // so more pictures can be added in the same dialog.
        QCOMPARE(dialog.result(), 0);
    }

    // A code made only of a space counts as no asset. Selecting then warns, loads no image and
    // hides the dialog.
    void selectWithoutCodeCloses() {
        TestDb t;
        choose(writeFile(t, QStringLiteral("a.png"), "PNG"));
        Tfrmzcgl_add_picture_add dialog(QStringLiteral(" "), std::nullopt);
        dialog.show();
        findWidget<QPushButton>(&dialog, "BtnSelectPic")->click();
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("没有事先选择要增加图片信息的资产！请返回选择对应的资产。"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QVERIFY(!image(&dialog)->hasImage());
        QVERIFY(!dialog.isVisible());
    }

    // From the list form, the add button opens the dialog for the form's code. Inside it, OK
    // without a description is refused and OK with one succeeds. The dialog then returns Rejected,
    // yet the list still refreshes and shows the stored image.
    void addThroughTheList() {
        TestDb t;
        choose(writeFile(t, QStringLiteral("a.png"), "PNG"));
        Tfrmzcgl_add_picture form(QStringLiteral("NEW-1"), false);
        QCOMPARE(form.windowTitle(), QStringLiteral("资产编号为“NEW-1”的图片信息"));
        auto* grid = findWidget<DataGrid>(&form, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!image(&form)->hasImage());
        QString opened;
        ModalRecorder modal([&](QDialog* d) {
            opened = d->windowTitle() + QLatin1Char('/') + findWidget<QLineEdit>(d, "Edtzcbh")->text();
            // No description first.
            findWidget<QPushButton>(d, "BtnSelectPic")->click();
            findWidget<QPushButton>(d, "Btnok")->click();
            findWidget<QLineEdit>(d, "Edttpms")->setText(QStringLiteral("侧面"));
            findWidget<QPushButton>(d, "Btnok")->click();
            return int(QDialog::Rejected);
        });
        findWidget<QToolButton>(&form, "TBtnAddPic")->click();
        QCOMPARE(opened, QStringLiteral("添加资产图片/NEW-1"));
        QCOMPARE(t.messages().texts(),
                 (QStringList{QStringLiteral("请输入图片名称描述信息！"), QStringLiteral("图片添加成功！")}));
        QCOMPARE(grid->rowCount(), 1);
        // The footer labels the zcbh column and shows the row count in the tpmc column.
        QCOMPARE(grid->footerText(QStringLiteral("zcbh")), QStringLiteral("图片共计："));
        QCOMPARE(grid->footerText(QStringLiteral("tpmc")), QStringLiteral("1"));
        QVERIFY(image(&form)->hasImage());
        QCOMPARE(image(&form)->image().size(), QSize(40, 30));
    }

    // The modify dialog opens prefilled with the current description and image. Only the
    // description changes, and the stored type stays bmp.
    void modifyDescriptionOnly() {
        TestDb t;
        storePicture(t, QStringLiteral("A1"), QStringLiteral("旧"));
        Tfrmzcgl_add_picture form(QStringLiteral("A1"), false);
        QString opened;
        ModalRecorder modal([&](QDialog* d) {
            opened = d->windowTitle() + QLatin1Char('/') + findWidget<QLineEdit>(d, "Edttpms")->text() +
                     QLatin1Char('/') + QString::number(findWidget<PictureView>(d, "Image1")->hasImage());
            findWidget<QLineEdit>(d, "Edttpms")->setText(QStringLiteral(" 新 "));
            findWidget<QPushButton>(d, "Btnok")->click();
            return d->result();
        });
        findWidget<QToolButton>(&form, "TBtnEditPic")->click();
        QCOMPARE(opened, QStringLiteral("修改资产图片/旧/1"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("图片信息修改成功！"));
        QCOMPARE(stored(t), QStringLiteral("A1/新/bmp/1"));
        // The grid's current row shows the new, trimmed description after the dialog closes.
        QCOMPARE(findWidget<DataGrid>(&form, "DBGridEh1")->currentValue(QStringLiteral("tpmc")).toString(),
                 QStringLiteral("新"));
    }

    // Each delete asks first, naming the current row's description. Only the form's asset loses
    // rows, and once the list is empty the delete and edit buttons report that there is nothing to
    // act on.
    void deleteAndEmptyList() {
        TestDb t;
        storePicture(t, QStringLiteral("A1"), QStringLiteral("一"));
        storePicture(t, QStringLiteral("A1"), QStringLiteral("二"));
        storePicture(t, QStringLiteral("B2"), QStringLiteral("别的"));
        Tfrmzcgl_add_picture form(QStringLiteral("A1"), false);
        auto* remove = findWidget<QToolButton>(&form, "TBtnDeletePic");
        // answerNo covers only the next question; the later clicks get the default answer, and it
        // deletes.
        t.messages().answerNo();
        remove->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除该资产的“一”图片信息吗？"));
        QCOMPARE(stored(t), QStringLiteral("A1/一/bmp/1;A1/二/bmp/1;B2/别的/bmp/1"));
        remove->click();
        QCOMPARE(stored(t), QStringLiteral("A1/二/bmp/1;B2/别的/bmp/1"));
        // The image stays while a row remains and is cleared once the last A1 picture is gone.
        QVERIFY(image(&form)->hasImage());
        remove->click();
        QCOMPARE(stored(t), QStringLiteral("B2/别的/bmp/1"));
        QVERIFY(!image(&form)->hasImage());
        t.messages().clear();
        remove->click();
        findWidget<QToolButton>(&form, "TBtnEditPic")->click();
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("没有要删除的资产图片信息！"),
                                                    QStringLiteral("没有要修改的资产图片信息！")}));
    }

    // CheckBox1 starts checked. Unchecking turns off stretching and clears the viewer's caption,
    // and checking again restores both.
    void stretchBox() {
        TestDb t;
        Tfrmzcgl_add_picture form(QStringLiteral("A1"), false);
        auto* box = findWidget<QCheckBox>(&form, "CheckBox1");
        QVERIFY(box->isChecked());
        box->click();
        QVERIFY(!image(&form)->stretch());
        QCOMPARE(image(&form)->caption(), QString());
        box->click();
        QVERIFY(image(&form)->stretch());
        QCOMPARE(image(&form)->caption(), QStringLiteral("图片浏览区，请在上面表格内单击浏览图片"));
    }

    // In view-only mode the add, edit and delete buttons are disabled while close stays enabled. A
    // double-click on a row opens no dialog, but the stored picture is still shown.
    void viewOnly() {
        TestDb t;
        storePicture(t, QStringLiteral("A1"), QStringLiteral("一"));
        Tfrmzcgl_add_picture form(QStringLiteral("A1"), true);
        for (const char* name : {"TBtnAddPic", "TBtnEditPic", "TBtnDeletePic"})
            QVERIFY(!findWidget<QToolButton>(&form, QLatin1String(name))->isEnabled());
        QVERIFY(findWidget<QToolButton>(&form, "TBtnClose")->isEnabled());
        ModalRecorder modal;
        auto* view = findWidget<DataGrid>(&form, "DBGridEh1")->view();
        // The signal is emitted directly to simulate a double-click on row 0, column 1 without
        // real mouse events.
        emit view->doubleClicked(view->model()->index(0, 1));
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(image(&form)->hasImage());
    }

    void viewCommandOfTheMainWindow_data() {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QString>("message");
        QTest::newRow("no pictures") << false << "没有该资产的图片信息！";
        QTest::newRow("pictures") << true << "";
    }
    // The main window's view command works on the asset grid's current row. Without pictures it
    // shows a message and opens nothing. With pictures it opens the list form view-only, so its
    // add button is disabled.
    void viewCommandOfTheMainWindow() {
        QFETCH(bool, withPicture);
        QFETCH(QString, message);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc) VALUES('A1','相机')"));
        if (withPicture) storePicture(t, QStringLiteral("A1"), QStringLiteral("一"));
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        bool disabled = false;
        ModalRecorder modal([&](QDialog* d) {
            disabled = !findWidget<QToolButton>(d, "TBtnAddPic")->isEnabled();
            return 0;
        });
        // No parent widget is passed; the command takes the asset from the grid alone.
        ViewAssetPictures(nullptr, &grid);
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(modal.opened,
                 withPicture ? QStringList{QStringLiteral("Tfrmzcgl_add_picture")} : QStringList());
        QCOMPARE(disabled, withPicture);
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
