#include "pages/scriptconversion.h"

#include <QStringDecoder>
#include <memory>
#include <mutex>
#include <opencc/opencc.h>

namespace {

// One converter a direction, opened at first use and kept; a converter is no object to share
// between threads mid-call, so each call holds its lock.
class Converter final
{
public:
    explicit Converter(const char *configuration) : m_handle(opencc_open(configuration)) {}
    ~Converter()
    {
        if (valid())
            opencc_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    QString convert(const QString &text)
    {
        if (!valid() || text.isEmpty())
            return text;
        const QByteArray utf8 = text.toUtf8();
        const std::lock_guard lock(m_mutex);
        const std::unique_ptr<char, void (*)(char *)> converted(
            opencc_convert_utf8(m_handle, utf8.constData(), size_t(utf8.size())),
            opencc_convert_utf8_free);
        if (!converted)
            return text;
        // A text may start with U+FEFF, which Qt's plain UTF-8 decoding would drop as a mark.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(converted.get()));
    }

private:
    // opencc_open reports failure as -1 and not as null; such a handle must be neither used nor
    // closed.
    bool valid() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    opencc_t m_handle;
    std::mutex m_mutex;
};

} // namespace

QString convertScript(const QString &text, ScriptConversion conversion)
{
    switch (conversion) {
    case ScriptConversion::ToTraditional: {
        // Built when this direction is first asked for, once even if threads arrive together. A
        // failed opening is kept too, and is not tried again while the program runs.
        static Converter converter("s2t.json");
        return converter.convert(text);
    }
    case ScriptConversion::ToSimplified: {
        static Converter converter("t2s.json");
        return converter.convert(text);
    }
    case ScriptConversion::None:
        break;
    }
    return text;
}
