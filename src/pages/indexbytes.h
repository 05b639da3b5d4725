#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtEndian>

// Bytes of a book's index file: little-endian numbers and UTF-16 units, sealed by a CRC-32 of
// all that comes before it, so that a file cut short or damaged reads as none.
class IndexWriter final
{
public:
    void bytes(QByteArrayView bytes) { m_bytes += bytes; }
    void byte(quint8 value) { m_bytes += char(value); }
    void number(qint64 value);
    void text(QStringView text);
    template <typename Number> void numbers(const QList<Number> &values)
    {
        number(values.size());
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + values.size() * qsizetype(sizeof(qint64)));
        char *into = m_bytes.data() + at;
        for (const Number value : values) {
            qToLittleEndian<qint64>(qint64(value), into);
            into += sizeof(qint64);
        }
    }

    // The bytes with their seal.
    QByteArray sealed() &&;

private:
    QByteArray m_bytes;
};

// Reads what IndexWriter wrote. Every read past the end, or of bytes whose seal does not
// hold, fails the reader for good and gives zero or nothing.
class IndexReader final
{
public:
    explicit IndexReader(QByteArrayView bytes);

    // count items of size bytes each are left; fails the reader otherwise.
    bool holds(qint64 count, qsizetype size);

    // The reads so far found what they asked for.
    bool ok() const { return m_ok; }
    // Every sealed byte has been read.
    bool atEnd() const { return m_at == m_bytes.size(); }

    // These bytes come next; they are passed over.
    bool expect(QByteArrayView bytes);
    quint8 byte();
    qint64 number();
    QString text();
    template <typename Number> QList<Number> numbers()
    {
        const qint64 count = number();
        if (!holds(count, sizeof(qint64)))
            return {};
        QList<Number> values(count);
        for (Number &value : values) {
            value = Number(qFromLittleEndian<qint64>(m_bytes.data() + m_at));
            m_at += sizeof(qint64);
        }
        return values;
    }

private:
    QByteArrayView m_bytes; // without the seal
    qsizetype m_at = 0;
    bool m_ok;
};
