#include "fixture.h"

#include "app/modal.h"
#include "app/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QDir>
#include <QFile>

namespace {
// Blank databases are made once per test program and copied for each test:
// creating them hashes the administrator's password, which is slow on purpose.
QString templateDir() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QString error;
        const QString path = dir.path() + QStringLiteral("/data");
        if (!TDM::createDataFolder(path, &error))
            qFatal("cannot create template databases: %s", qPrintable(error));
        made = true;
    }
    return dir.path() + QStringLiteral("/data");
}
} // namespace

void MessageRecorder::show(const QString& caption, const QString& text, MsgIcon icon) {
    messages.append({caption, text, icon, false});
}

QMessageBox::StandardButton MessageRecorder::ask(const QString& caption, const QString& text, MsgIcon icon,
                                                 QMessageBox::StandardButtons, QMessageBox::StandardButton) {
    messages.append({caption, text, icon, true});
    if (answers.isEmpty()) return QMessageBox::Yes;
    return answers.takeFirst();
}

QStringList MessageRecorder::texts() const {
    QStringList t;
    for (const RecordedMessage& m : messages)
        t << m.text;
    return t;
}

TestDb::TestDb(bool loginAdmin) {
    const QString src = templateDir();
    const QString dst = m_dir.path() + QStringLiteral("/data");
    QDir().mkpath(dst + QStringLiteral("/report/BackReport"));
    QDir().mkpath(dst + QStringLiteral("/backup"));
    for (const char* f : {TDM::MainFile, TDM::ScratchFile}) {
        const QString name = QString::fromLatin1(f);
        if (!QFile::copy(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name))
            qFatal("cannot copy template database %s", f);
        QFile::setPermissions(dst + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
    }
    m_dm = std::make_unique<TDM>(dst);
    QString error;
    if (!m_dm->DataModuleCreate(&error)) qFatal("cannot open test database: %s", qPrintable(error));
    DM = m_dm.get();
    Msg::setService(&m_messages);
    Session().clear();
    if (loginAdmin) Session().CurrentCzy = QStringLiteral("系统管理员");
}

TestDb::~TestDb() {
    Msg::setService(nullptr);
    Modal::setInterceptor({});
    Clock::reset();
    Session().clear();
    m_dm.reset();
    DM = nullptr;
}

QSqlDatabase TestDb::db() const {
    return m_dm->ADOC1();
}

ModalRecorder::ModalRecorder(std::function<int(QDialog*)> handler) : m_handler(std::move(handler)) {
    Modal::setInterceptor([this](QDialog* d) {
        opened << d->objectName();
        return m_handler ? m_handler(d) : int(QDialog::Rejected);
    });
}

ModalRecorder::~ModalRecorder() {
    Modal::setInterceptor({});
}

QStringList columnValues(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QStringList values;
    QSqlQuery q = Sql::exec(db, sql, params);
    while (q.next())
        values << q.value(0).toString();
    return values;
}
