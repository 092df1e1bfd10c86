#pragma once

#include "core/buildstamp.h"
#include "core/outcome.h"
#include "db/command.h"
#include "db/dataset.h"

#include <QObject>

namespace kordel {

// Owns the one connection "ADO_DB", the count check with its dataset
// Control, and the build stamp.  Every other dataset and command belongs to
// the store that runs it.
class DataModule : public QObject
{
    Q_OBJECT

public:
    explicit DataModule(QObject *parent = nullptr, const QString &connectionName = QStringLiteral("ADO_DB"));
    ~DataModule() override;

    // Connects with an ODBC driver string; throws DbError.
    void connectTo(const QString &connectionString);
    bool isConnected() const;
    // After a lost server: one attempt to connect again; true when done,
    // else throws DbError with the driver's message.
    bool reconnect();
    const QString &connectionName() const { return m_connectionName; }

    // The count check's dataset; closed between checks.
    Dataset &control() const { return *m_control; }

    // Duplicate test: runs a counting statement (result column "cnt") on
    // Control; above 0 the row is refused with `refusal`, which the window
    // shows.  Errors of the statement itself are thrown.
    Check countCheck(const QString &statement, const Params &params, const QString &refusal);

    // Records this build in accounts_dep.ver when it is newer than the stored
    // one.  Throws DbError.
    void recordBuildStamp(const BuildStamp &build);

private:
    QString m_connectionName;
    Dataset *m_control = nullptr;
};

} // namespace kordel
