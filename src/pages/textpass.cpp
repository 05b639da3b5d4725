/*
 * Settles the code page of a file's bytes and walks them once to count units and keep the raw
 * bytes of one page. TextPass::run hands whole blocks to the counter and steps through what it
 * leaves with decodeBytes, both advancing m_state. After each step keepPageBytes compares that
 * count with the page's bounds and moves m_phase from Before through Capturing to Done, which in
 * turn sets the next threshold. takePageText then decodes the kept bytes, so it comes after run.
 */
#include "pages/textpass.h"

#include "pages/big5detector.h"

#include <cstring>

namespace {

// Until the first byte of 0x80 or above, the code pages read alike; there the window of
// bytes from it, up to the NUL that ends the text, settles which one the text is in: UTF-8
// when it is valid UTF-8, else GBK unless the detector is sure of Big5. Looks from
// reader.data() on; at the file's start a byte-order mark settles it first, and is taken.
TextEncoding decideAt(ChunkReader &reader)
{
    if (reader.position() == 0) {
        const TextEncoding marked = markedEncoding(reader.data(), reader.size());
        if (marked != TextEncoding::Undecided) {
            reader.take(markLength(marked, reader.data(), reader.size()));
            return marked;
        }
    }
    const uchar *s = reader.data();
    qsizetype first = 0;
    while (first < reader.size() && s[first] != 0 && s[first] < 0x80)
        ++first;
    if (first == reader.size() || s[first] == 0)
        return TextEncoding::Gbk;
    // Filling may replace the buffer, so the window is taken from reader.data() again and s is not
    // used past here.
    reader.fill(first + kUtf8Window);
    const uchar *window = reader.data() + first;
    const qsizetype size = qMin(kUtf8Window, reader.size() - first);
    const auto *nul = static_cast<const uchar *>(std::memchr(window, 0, size_t(size)));
    const qsizetype text = nul ? nul - window : size;
    // A full window may end inside a character; one that ends at a NUL or at the last byte is
    // judged as complete.
    if (isUtf8Window(window, text, text == kUtf8Window))
        return TextEncoding::Utf8;
    return detectsBig5(window, text) ? TextEncoding::Big5 : TextEncoding::Gbk;
}

} // namespace

FileText decideEncoding(const OpenFile &file, qsizetype chunkBytes, BlockCounter counter,
                        TextEncoding chosen)
{
    uchar head[kLongestMark];
    const qsizetype got = qsizetype(file.read(reinterpret_cast<char *>(head), kLongestMark, 0));
    if (chosen == TextEncoding::Undecided)
        chosen = markedEncoding(head, got);
    if (chosen != TextEncoding::Undecided)
        return {chosen, markLength(chosen, head, got)};
    ChunkReader reader(file, 0, kNever, chunkBytes);
    ScanState state;
    for (;;) {
        reader.fill(kStepBytes);
        const BlockRun run =
            counter(TextEncoding::Undecided, reader.data(), reader.size(), state, kNever);
        reader.take(run.consumed);
        // Short with more to read means the bytes so far are alike in the code pages, so the loop
        // goes on.
        if (run.stop != BlockRun::Stop::Short || reader.atEnd())
            return {decideAt(reader), 0};
    }
}

void TextPass::run(ChunkReader &reader)
{
    if (reader.position() == 0 && m_encoding != TextEncoding::Undecided) {
        reader.fill(kStepBytes);
        reader.take(markLength(m_encoding, reader.data(), reader.size()));
    }
    for (;;) {
        if ((m_stopAtPageEnd && m_phase == Phase::Done) || (m_abandoned && m_abandoned()))
            return;
        reader.fill(kStepBytes);
        checkpoint(reader);
        const BlockRun run =
            m_counter(m_encoding, reader.data(), reader.size(), m_state, threshold());
        // Comes after the count, whose new total it tests, and before take moves the reader past
        // these bytes.
        keepPageBytes(reader.data(), run.lastBlock, run.consumed, run.beforeLast);
        reader.take(run.consumed);
        if (run.stop == BlockRun::Stop::Threshold ||
            (run.stop == BlockRun::Stop::Short && !reader.atEnd()))
            continue;
        // The deciding bytes are not taken, so the next turn counts them in the settled code page.
        if (m_encoding == TextEncoding::Undecided) {
            m_encoding = decideAt(reader);
            continue;
        }
        reader.fill(kStepBytes);
        // decodeBytes advances m_state, and a page that starts in this step needs the point before
        // it.
        const ScanState before = m_state;
        const bool partEnd = reader.endsPart();
        const DecodeStop stop =
            decodeBytes(m_encoding, reader.data(), reader.size() + (partEnd ? kPartEndBytes : 0),
                        reader.endsText(), m_state, partEnd ? reader.size() : kBlockBytes, kNever,
                        [](qint64, char16_t) {});
        const bool captured = keepPageBytes(reader.data(), 0, stop.consumed, before);
        reader.take(stop.consumed);
        if (stop.ended) {
            m_pageReachesEnd = captured;
            m_ended = true;
            return;
        }
        if (partEnd)
            return;
    }
}

QString TextPass::takePageText()
{
    if (m_phase == Phase::Before)
        return {};
    const qint64 start = m_start;
    const qint64 end = m_end;
    // Bounded by the kept bytes as well, since the page may reach far past the text: 10 bytes for
    // a page of 6000 units reserve 22.
    QString text(qsizetype(qMin(end - start, 2 * qint64(m_pageBytes.size()) + 2)),
                 Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype written = 0;
    ScanState state = m_pageState;
    const qsizetype size = m_pageBytes.size();
    // The blanks stay in m_pageBytes, so the text can be taken once; size, set before them, keeps
    // them out of the bytes to be read.
    if (!m_pageReachesEnd)
        m_pageBytes.append(kPartEndBytes, ' ');
    decodeBytes(m_encoding, reinterpret_cast<const uchar *>(m_pageBytes.constData()),
                m_pageBytes.size(), m_pageReachesEnd, state, size, end,
                [&](qint64 at, char16_t unit) {
                    // Bytes are kept by whole steps, so units before start or from end on may turn
                    // up here.
                    if (at >= start && at < end)
                        out[written++] = unit;
                });
    text.truncate(written);
    return text;
}

void TextPass::checkpoint(const ChunkReader &reader)
{
    if (m_checkpoints == nullptr || reader.position() < m_nextCheckpoint)
        return;
    m_checkpoints->append({reader.position(), m_state});
    m_nextCheckpoint = reader.position() + kCheckpointBytes;
}

bool TextPass::keepPageBytes(const uchar *s, qsizetype lastBlock, qsizetype end,
                             const ScanState &beforeLast)
{
    bool captured = false;
    if (m_phase == Phase::Capturing) {
        m_pageBytes.append(reinterpret_cast<const char *>(s), end);
        captured = true;
    } else if (m_phase == Phase::Before && m_state.units > m_start) {
        // The count has just passed m_start, so the page begins in the last block. With m_start
        // 100 and blocks of 64 units, the count stops at 128 and bytes are kept from the block
        // that began at 64.
        m_phase = Phase::Capturing;
        m_pageState = beforeLast;
        m_pageBytes.append(reinterpret_cast<const char *>(s + lastBlock), end - lastBlock);
        captured = true;
    }
    // Tested after either branch, so a page that lies within one step goes from Before to Done in
    // a single call.
    if (m_phase == Phase::Capturing && m_state.units >= m_end)
        m_phase = Phase::Done;
    return captured;
}
