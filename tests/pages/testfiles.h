#pragma once

#include "support/filebytes.h"
#include "support/rawnames.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Numbered files in a temporary directory of their own, one for each text a case reads.
class TextFiles final
{
public:
    ~TextFiles() { static_cast<void>(removeRawTree(QFile::encodeName(m_dir.path()))); }

    bool isValid() const { return m_dir.isValid(); }

    // The path of a new file holding bytes, or the empty text when it cannot be written.
    QString with(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("text%1.txt").arg(++m_count));
        return writeBytes(path, bytes) ? path : QString();
    }

    // The same in a new folder, both named in GBK bytes that are no UTF-8 (长篇1/第一.txt), by
    // the names the program shows for them.
    QString withGbkName(const QByteArray &bytes)
    {
        const QByteArray folder =
            QFile::encodeName(m_dir.path()) + "/\xb3\xa4\xc6\xaa" + QByteArray::number(++m_count);
        if (!makeRawDirectory(folder) || !makeRawFile(folder + "/\xb5\xda\xd2\xbb.txt", bytes))
            return QString();
        return m_dir.path() + QStringLiteral("/长篇%1/第一.txt").arg(m_count);
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
