/*
 * Adds pictures to one asset code or modifies one picture row, choosing the file through a
 * replaceable chooser and writing through the Pictures functions. In add mode each successful save
 * emits saved with the new id, then clears the chosen picture, the preview and the description, so
 * the next picture can be entered without closing. In modify mode the stored picture is loaded
 * into the preview at construction. m_chosen stays empty unless a new file is picked, so saving
 * then changes only the description, emits saved and closes the dialog.
 */
#include "zcgl_add_picture_add.h"

#include "core/msg.h"
#include "basedata/enterfocus.h"
#include "db/sql.h"
#include "db/text.h"
#include "zcgl_add_picture_view.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The default chooser: an open-file dialog filtered to .jpg, .jpeg, .bmp and .png.
QString chooseFile(QWidget* owner) {
    return QFileDialog::getOpenFileName(
        owner, QString(), QString(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                       "Bitmaps (*.bmp);;PNG Image File (*.png)"));
}
// Function-local static created on first use; setFileChooser replaces it for every later dialog.
Tfrmzcgl_add_picture_add::FileChooser& fileChooser() {
    static Tfrmzcgl_add_picture_add::FileChooser chooser = chooseFile;
    return chooser;
}
void remind(const QString& text, MsgIcon icon = MsgIcon::Information) {
    Msg::show(QStringLiteral("提醒"), text, icon);
}
} // namespace

void Tfrmzcgl_add_picture_add::setFileChooser(FileChooser chooser) {
    // Passing an empty function restores the default open-file dialog.
    fileChooser() = chooser ? std::move(chooser) : FileChooser(chooseFile);
}

Tfrmzcgl_add_picture_add::Tfrmzcgl_add_picture_add(const QString& code,
                                                   const std::optional<PictureRow>& current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setObjectName(QStringLiteral("Tfrmzcgl_add_picture_add"));
    setWindowTitle(current ? QStringLiteral("修改资产图片") : QStringLiteral("添加资产图片"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // In modify mode the code comes from the row. It is read-only because a picture always belongs
    // to the given asset.
    m_code = new QLineEdit(current ? current->code : code, this);
    m_code->setObjectName(QStringLiteral("Edtzcbh"));
    m_code->setReadOnly(true);
    m_description = new QLineEdit(current ? current->description : QString(), this);
    m_description->setObjectName(QStringLiteral("Edttpms"));
    MoveFocusOnEnter(m_description);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("资产编号"), m_code);
    form->addRow(QStringLiteral("图片名称描述"), m_description);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_image = new PictureView(panel);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAccessibleName(QStringLiteral("图片浏览区"));
    m_image->setFixedSize(360, 270);
    (new QVBoxLayout(panel))->addWidget(m_image);
    if (current) {
        m_image->setCaption(QStringLiteral("正在预览图片，请稍候......"));
        // The stored picture is read once here; a failure raises DbError out of the constructor.
        const Pictures::Picture stored = Pictures::load(current->id);
        m_image->setImage(Pictures::decode(stored.data, stored.type));
    } else {
        m_image->setCaption(QStringLiteral("图片浏览区"));
    }

    m_select = new QPushButton(QStringLiteral("选择图片(&S)"), this);
    m_select->setObjectName(QStringLiteral("BtnSelectPic"));
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("Btnok"));
    auto* close = new QPushButton(QStringLiteral("取消(&C)"), this);
    close->setObjectName(QStringLiteral("Btnclose"));
    // Stops these buttons from becoming the dialog's default, so Enter in a field does not press
    // one of them.
    for (QPushButton* b : {m_select, ok, close})
        b->setAutoDefault(false);
    connect(m_select, &QPushButton::clicked, this, &Tfrmzcgl_add_picture_add::BtnSelectPicClick);
    connect(ok, &QPushButton::clicked, this, &Tfrmzcgl_add_picture_add::BtnokClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_select);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfrmzcgl_add_picture_add::BtnSelectPicClick() {
    // Without an asset code no picture can be added: a warning, then the dialog closes.
    if (Text::trim(m_code->text()).isEmpty()) {
        remind(QStringLiteral("没有事先选择要增加图片信息的资产！请返回选择对应的资产。"), MsgIcon::Warning);
        reject();
        return;
    }
    const QString file = Text::trim(fileChooser()(this));
    // A cancelled choice or an extension other than jpg, jpeg, bmp or png returns silently,
    // keeping any earlier choice and its preview.
    if (file.isEmpty() || Pictures::typeOfFile(file).isEmpty()) return;
    QString error;
    // readFile's refusal (unreadable, too large, empty or not decodable) is shown as a warning;
    // the earlier choice stays.
    const auto picture = Pictures::readFile(file, &error);
    if (!picture) {
        remind(error, MsgIcon::Warning);
        return;
    }
    // m_chosen is set only after the file was read and checked, so the preview and m_chosen always
    // change together here.
    m_chosen = picture;
    m_image->setImage(Pictures::decode(picture->data, picture->type));
}

void Tfrmzcgl_add_picture_add::BtnokClick() {
    // In add mode the preview holds an image only after a file was read into m_chosen, so the
    // dereference below has a value. In modify mode the stored picture passes this check while
    // m_chosen is empty.
    if (!m_image->hasImage()) {
        remind(QStringLiteral("请选择资产图片！"));
        m_select->setFocus();
        return;
    }
    if (Text::trim(m_description->text()).isEmpty()) {
        remind(QStringLiteral("请输入图片名称描述信息！"));
        m_description->setFocus();
        return;
    }
    try {
        if (m_current) {
            // An empty m_chosen makes modify change only the description.
            Pictures::modify(m_current->id, m_description->text(), m_chosen);
        } else {
            const qint64 id = Pictures::add(m_code->text(), m_description->text(), *m_chosen);
            remind(QStringLiteral("图片添加成功！"));
            // Reset for the next picture while the dialog stays open; saved then reloads the list
            // onto the new id.
            m_chosen.reset();
            m_image->clear();
            m_description->clear();
            emit saved(id);
            return;
        }
    } catch (const DbError& e) {
        // On a DbError the dialog stays open with its entries, so the user can try again.
        Msg::exception(e.message());
        return;
    }
    remind(QStringLiteral("图片信息修改成功！"));
    // Emitted before accept, so the list reloads onto this row while the dialog is still its
    // child.
    emit saved(m_current->id);
    accept();
}
