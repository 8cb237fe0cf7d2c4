#pragma once
// The data module: owns the two connections of the program, `ADOC1` (main
// database kvgdzc.db, opened at start, carries every transaction) and `ADOC2`
// (scratch database tempgdzc.db with the baskets, connected on demand). Each
// operation runs its own QSqlQuery on the right connection.
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QAbstractItemModel;

class TDM : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* MainFile = "kvgdzc.db";
    static constexpr const char* ScratchFile = "tempgdzc.db";

    explicit TDM(const QString& dataDir, QObject* parent = nullptr);
    ~TDM() override;

    // DataModuleCreate: checks both files (scratch first), connects the main
    // database and opens the scratch one once (closed again). A missing or
    // empty (0-byte) file is refused before either is opened; a file that
    // cannot be written is refused there, naming it, as is one whose upgrade
    // fails. On failure returns false with the message to show (caption
    // "错误"); the program then ends.
    bool DataModuleCreate(QString* errorMessage);
    // DataModuleDestroy: closes both connections.
    void DataModuleDestroy();

    QSqlDatabase ADOC1() const;
    QSqlDatabase ADOC2() const;
    // Connects the scratch database when it is not connected. Throws DbError
    // (also when the file is empty or cannot be written).
    void ConnectTempDb();
    void DisconnectTempDb();
    // Closes and reopens the main connection (maintenance replaces the file).
    void CloseMain();
    bool ReopenMain(QString* errorMessage = nullptr);

    QString dataDir() const { return m_dataDir; }
    QString mainPath() const;
    QString scratchPath() const;
    QString reportDir() const;     // report/
    QString backReportDir() const; // report/BackReport/
    QString backupDir() const;     // backup/
    // Whether the main database file is still the file the connection
    // opened, at its name in the data folder: false once the file or the
    // whole folder was moved or removed while the program runs (or a link
    // on the way re-pointed), when what the folder held is no longer there.
    bool mainInPlace() const;

    // The transaction pattern of every multi-row writer on ADOC1: a transaction
    // left open is rolled back first; then begin, run the body, commit. Any
    // exception rolls back and returns false with the message. Never on ADOC2.
    bool transaction(const std::function<void()>& body, QString* errorMessage);
    bool inTransaction() const;

    // The shared asset list that the main grid shows; set by the asset register.
    QAbstractItemModel* AQR_Zcinfo = nullptr;
    QAbstractItemModel* AQR_Fssb = nullptr;

    // Makes a data folder where none is (or an empty one): blank databases,
    // report templates and sub-folders, private to the user (see DataFolder).
    // Returns false with a message when anything fails.
    static bool createDataFolder(const QString& dir, QString* errorMessage);
    // Creates one blank database file from the schema.
    static bool createBlankDatabase(const QString& path, bool scratch, QString* errorMessage);
    // Applies the connection settings (WAL, synchronous FULL) to an open connection.
    static void configureConnection(QSqlDatabase db);

  signals:
    // Emitted after the main connection was reopened (restore, compact).
    void mainReopened();

  private:
    QString m_dataDir;
    QString m_mainName;
    QString m_scratchName;
};

// The one instance, created at start-up before the main window.
extern TDM* DM;
