#include "pages/big5detector.h"

#include <QByteArrayView>
#include <QHash>
#include <cstring>
#include <memory>
#include <mutex>
#include <uchardet.h>

namespace {

bool askDetector(const uchar *s, qsizetype size)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector ||
        uchardet_handle_data(detector.get(), reinterpret_cast<const char *>(s), size_t(size)) != 0)
        return false;
    uchardet_data_end(detector.get());
    return std::strcmp(uchardet_get_charset(detector.get()), "BIG5") == 0;
}

} // namespace

bool detectsBig5(const uchar *s, qsizetype size)
{
    // The detector takes tens of milliseconds over a window, and every page turn reads the book
    // afresh: the answers for the last few windows are kept, found by their bytes.
    constexpr qsizetype kKept = 16;
    static std::mutex mutex;
    static QHash<size_t, bool> answers;
    const size_t key = qHash(QByteArrayView(s, size));
    {
        const std::lock_guard lock(mutex);
        if (const auto found = answers.constFind(key); found != answers.constEnd())
            return *found;
    }
    const bool big5 = askDetector(s, size);
    const std::lock_guard lock(mutex);
    if (answers.size() >= kKept)
        answers.clear();
    answers.insert(key, big5);
    return big5;
}
