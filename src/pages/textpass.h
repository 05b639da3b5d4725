#pragma once

#include "pages/filechunks.h"
#include "pages/textdecoder.h"

#include <QList>
#include <functional>

// A pass notes a point this often, so that its page is found again without a second pass.
constexpr qint64 kCheckpointBytes = 1024 * 1024;

// How a file's text is read: its code page and the offset it starts at, after a byte-order mark.
struct FileText
{
    TextEncoding encoding;
    qint64 start;
};

// The code page of the file: the one chosen, else the one of its byte-order mark, else the one
// its first bytes alone settle, the ASCII before them passed over by whole blocks.
FileText decideEncoding(const OpenFile &file, qsizetype chunkBytes, BlockCounter counter,
                        TextEncoding chosen);

// A point of the file between two characters, and what the text before it counts.
struct Checkpoint
{
    qint64 offset;
    ScanState state;
};

// One pass over bytes of the file: counts them and keeps the bytes of the units [start, end)
// with the point they start from, so that only they are decoded.
class TextPass final
{
public:
    TextPass(qint64 start, qint64 end, BlockCounter counter, TextEncoding encoding,
             ScanState state = {})
        : m_start(start), m_end(end), m_counter(counter), m_encoding(encoding), m_state(state)
    {
    }

    // Stops once the page is whole, the rest of the text left uncounted.
    void stopAtPageEnd() { m_stopAtPageEnd = true; }
    // Notes points on the way into `into`.
    void keepCheckpoints(QList<Checkpoint> *into) { m_checkpoints = into; }
    // Gives up as soon as `abandoned` says the text ended before these bytes.
    void giveUpWhen(std::function<bool()> abandoned) { m_abandoned = std::move(abandoned); }

    // A pass from the file's start in a known code page begins after its byte-order mark.
    void run(ChunkReader &reader);

    const ScanState &state() const { return m_state; }
    // The code page, once the bytes have settled it.
    TextEncoding encoding() const { return m_encoding; }
    // The text ended in these bytes, at a NUL or at the end of the file.
    bool ended() const { return m_ended; }

    // The kept bytes end between two characters; where the text goes on, the last of them may
    // be a byte that stood alone only for what followed it, which blanks after it keep so:
    // kept 41 D6 of 41 D6 0A read as 41 D6 20 give A and U+FFFD, as in the whole text, where
    // 41 D6 alone would leave D6 waiting for a trail.
    QString takePageText();

private:
    enum class Phase : quint8
    {
        Before,
        Capturing,
        Done
    };

    qint64 threshold() const
    {
        switch (m_phase) {
        case Phase::Before:
            return m_start;
        case Phase::Capturing:
            return m_end - 1;
        case Phase::Done:
            break;
        }
        return kNever;
    }

    void checkpoint(const ChunkReader &reader);

    // The bytes s[0, end) have just been counted, the last step starting at lastBlock from
    // the point beforeLast: keeps those that belong to the page and returns whether any do.
    bool keepPageBytes(const uchar *s, qsizetype lastBlock, qsizetype end,
                       const ScanState &beforeLast);

    const qint64 m_start;
    const qint64 m_end;
    const BlockCounter m_counter;
    TextEncoding m_encoding;
    ScanState m_state;
    Phase m_phase = Phase::Before;
    QByteArray m_pageBytes;
    ScanState m_pageState;
    bool m_pageReachesEnd = false;
    bool m_ended = false;
    bool m_stopAtPageEnd = false;
    QList<Checkpoint> *m_checkpoints = nullptr;
    qint64 m_nextCheckpoint = 0;
    std::function<bool()> m_abandoned;
};
