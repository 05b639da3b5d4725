/*
 * Turns numbers and text into one run of little-endian bytes and back. IndexWriter gathers them,
 * and sealed() ends them with a checksum. IndexReader checks that seal once, on construction, then
 * walks the bytes in the order they were written. A failed read sticks, so a caller may read
 * several values and ask ok() once afterwards.
 */
#include "pages/indexbytes.h"

#include <zlib.h>

namespace {

constexpr qsizetype kSealBytes = 4;

quint32 checksum(QByteArrayView bytes)
{
    return quint32(
        ::crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

} // namespace

void IndexWriter::number(qint64 value)
{
    char bytes[sizeof(qint64)];
    qToLittleEndian<qint64>(value, bytes);
    m_bytes.append(bytes, sizeof bytes);
}

void IndexWriter::text(QStringView text)
{
    // The length counts UTF-16 units, not bytes, and stands before empty text too, so that text()
    // knows where to stop.
    number(text.size());
    if (text.isEmpty())
        return;
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + text.size() * qsizetype(sizeof(char16_t)));
    qToLittleEndian<quint16>(text.utf16(), text.size(), m_bytes.data() + at);
}

QByteArray IndexWriter::sealed() &&
{
    char seal[kSealBytes];
    qToLittleEndian<quint32>(checksum(m_bytes), seal);
    m_bytes.append(seal, kSealBytes);
    return std::move(m_bytes);
}

// m_bytes is set before m_ok, whose check finds the seal right behind it; with fewer than four
// bytes the seal is not read at all.
IndexReader::IndexReader(QByteArrayView bytes)
    : m_bytes(bytes.first(qMax<qsizetype>(bytes.size() - kSealBytes, 0))),
      m_ok(bytes.size() >= kSealBytes &&
           qFromLittleEndian<quint32>(bytes.data() + m_bytes.size()) == checksum(m_bytes))
{
}

bool IndexReader::holds(qint64 count, qsizetype size)
{
    // Dividing what is left, instead of multiplying count, cannot overflow on a huge count: with
    // 20 bytes left and size 8, at most 2 items fit.
    m_ok = m_ok && count >= 0 && count <= (m_bytes.size() - m_at) / size;
    return m_ok;
}

bool IndexReader::expect(QByteArrayView bytes)
{
    if (holds(bytes.size(), 1))
        m_ok = m_bytes.sliced(m_at, bytes.size()) == bytes;
    m_at += m_ok ? bytes.size() : 0;
    return m_ok;
}

quint8 IndexReader::byte()
{
    return holds(1, 1) ? quint8(m_bytes[m_at++]) : 0;
}

qint64 IndexReader::number()
{
    if (!holds(1, sizeof(qint64)))
        return 0;
    const qint64 value = qFromLittleEndian<qint64>(m_bytes.data() + m_at);
    m_at += sizeof(qint64);
    return value;
}

QString IndexReader::text()
{
    const qint64 size = number();
    if (!holds(size, sizeof(char16_t)) || size == 0)
        return {};
    QString text(size, Qt::Uninitialized);
    qFromLittleEndian<quint16>(m_bytes.data() + m_at, size, text.data());
    m_at += size * qsizetype(sizeof(char16_t));
    return text;
}
