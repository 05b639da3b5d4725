#include "base/apperror.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "support/filebytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Config");
const QString WriterArgument = QStringLiteral("--write-config-until-killed");

constexpr int Rounds = 200;
constexpr int MaxKillDelayUs = 20000;

// Lines of other sections and a comment, which no write may lose.
const QByteArray Foreign = "; kept comment\n[Other]\nWords=other\n\n";
const QByteArray Tail = "[Tail]\nx=1\n";
const QRegularExpression TemporaryName(QStringLiteral("^Config\\.ini\\.[A-Za-z0-9]{6}$"));
const QString LockName = QStringLiteral("Config.ini.lock");

QString keyOf(qint64 write)
{
    return QString(ConfigKeys::All[size_t(write % qint64(ConfigKeys::All.size()))].name);
}

// Each write of a round stores a value of its own, of a length that varies from a few bytes
// to over a thousand, so that a cut or a mix of two writes cannot pass for a value.
QString valueOf(int round, qint64 write)
{
    const QChar fill = write % 2 ? QChar(u'字') : QChar(u'x');
    return QStringLiteral("r%1w%2-").arg(round).arg(write) + QString((write * 131) % 400, fill);
}

using Values = QHash<QString, QString>;

Values storedValues(const QString &path)
{
    const ConfigFile config(path);
    Values values;
    for (const ConfigKey &key : ConfigKeys::All)
        values.insert(key.name, config.ReadValue(Section, key.name, QStringLiteral("<absent>")));
    return values;
}

// What the file holds once the first `writes` writes of the round are done.
Values valuesAfter(Values values, int round, qint64 writes)
{
    for (qint64 write = qMax<qint64>(0, writes - qint64(ConfigKeys::All.size())); write < writes;
         ++write)
        values[keyOf(write)] = valueOf(round, write);
    return values;
}

// The child's side: writes through ConfigFile as the program does, one or two writes per
// object, and reports each finished write on stdout until it is killed.
[[noreturn]] void writeUntilKilled(const QString &path, int round)
{
    for (qint64 done = 0;;) {
        ConfigFile config(path);
        const int writes = done % 3 == 0 ? 2 : 1;
        for (int step = 0; step < writes; ++step) {
            try {
                config.WriteValue(Section, keyOf(done), valueOf(round, done));
            } catch (const AppError &error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::_Exit(2);
            }
            const QByteArray report = QByteArray::number(++done) + '\n';
            if (::write(STDOUT_FILENO, report.constData(), size_t(report.size())) < 0)
                std::_Exit(3);
        }
    }
}

qint64 lastReported(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->isEmpty())
            return line->toLongLong();
    }
    return 0;
}

} // namespace

class TestConfigCrash final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The writer is killed at random moments, each round going on from the file the last
    // one left. Every write replaces the file whole, so it always holds the state after
    // the writes reported done, or after the one under way as well.
    void aKilledWriterLeavesTheOldOrTheNewValueOfEveryKey()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        QByteArray seed = Foreign + "[Config]\n";
        for (const ConfigKey &key : ConfigKeys::All)
            seed += QByteArray(key.name.data(), key.name.size()) + "=initial\n";
        seed += Tail;
        QVERIFY(writeBytes(path, seed));
        const qsizetype seedLines = seed.count('\n');

        qint64 writes = 0;
        int strays = 0;
        for (int round = 0; round < Rounds; ++round) {
            const Values before = storedValues(path);
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {WriterArgument, path, QString::number(round)});
            QVERIFY(writer.waitForStarted());
            QVERIFY2(writer.waitForReadyRead(30000), "the writer reported no write");
            QThread::usleep(QRandomGenerator::global()->bounded(MaxKillDelayUs));
            QVERIFY2(writer.state() == QProcess::Running,
                     writer.readAllStandardError().constData());
            writer.kill();
            QVERIFY(writer.waitForFinished());
            const qint64 done = lastReported(writer.readAllStandardOutput());
            writes += done;

            const Values now = storedValues(path);
            QVERIFY2(now == valuesAfter(before, round, done) ||
                         now == valuesAfter(before, round, done + 1),
                     qPrintable(QStringLiteral("round %1, killed after %2 writes: %3")
                                    .arg(round)
                                    .arg(done)
                                    .arg(QString::fromUtf8(readBytes(path)))));
            const QByteArray content = readBytes(path);
            QVERIFY(content.startsWith(Foreign + "[Config]\n"));
            QVERIFY(content.endsWith(Tail));
            QCOMPARE(content.count('\n'), seedLines);
            QCOMPARE(ConfigFile(path).ReadValue(QStringLiteral("Other"), QStringLiteral("Words"),
                                                QString()),
                     QStringLiteral("other"));
            // A kill between writing the temporary file and renaming it leaves that name behind,
            // and a kill while the lock is held leaves the lock file, which the next round's
            // writer must take over; nothing else may appear. A start clears both away.
            const auto entriesNow = [&dir] {
                return QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            };
            QStringList entries = entriesNow();
            QVERIFY(entries.removeOne(QStringLiteral("Config.ini")));
            entries.removeOne(LockName);
            for (const QString &entry : std::as_const(entries)) {
                QVERIFY2(TemporaryName.match(entry).hasMatch(), qPrintable(entry));
                ++strays;
            }
            ConfigFile start(path);
            prepareConfigFile(start);
            QCOMPARE(entriesNow(), QStringList{QStringLiteral("Config.ini")});
            QCOMPARE(readBytes(path), content);
        }
        qInfo("%d rounds killed after %lld writes in all, %d temporary files left and removed",
              Rounds, writes, strays);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && QLatin1String(argv[1]) == WriterArgument)
        writeUntilKilled(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestConfigCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_configcrash.moc"
