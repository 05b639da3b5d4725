#pragma once

#include "support/filebytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Numbered files in a temporary directory of their own, one for each text a case reads.
class TextFiles final
{
public:
    bool isValid() const { return m_dir.isValid(); }

    // The path of a new file holding bytes, or the empty text when it cannot be written.
    QString with(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("text%1.txt").arg(++m_count));
        return writeBytes(path, bytes) ? path : QString();
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
