/*
 * Gives each Failure its words. what() supplies a short English text for code that sees only a
 * std::exception. messageFor supplies the message the user sees, in UTF-16.
 * messageForCurrentException rethrows the exception being handled to pick the kind, and passes the
 * words of an unexpected error through fromUtf8.
 */
#include "core/failures.h"

#include "core/commands.h"

#include <new>
#include <stdexcept>

namespace tagwell {

namespace {

// UTF-8 to UTF-16; a byte that does not decode stands for U+FFFD.
std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Length from the lead byte. Continuation bytes 0x80 to 0xBF, and 0xC0 and 0xC1, give 0
        // and are always invalid.
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                   : lead >= 0xE0                ? 3
                                   : lead >= 0xC2                ? 2
                                                                 : 0;
        // The payload bits of the lead byte; six more bits come from each following byte.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the input is invalid.
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            // Each following byte must be of the form 10xxxxxx.
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Rejects values past U+10FFFF, surrogates, and overlong forms; for example, E0 80 80
        // decodes to 0, which is below 0x800. Two-byte overlongs are already excluded by the 0xC2
        // bound, hence 0.
        valid = valid && c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000) &&
                c >= (length == 4   ? 0x10000u
                      : length == 3 ? 0x800u
                                    : 0u);
        // Advances by one byte, so the next byte is tried as a lead. A trailing E2 82 gives two
        // U+FFFD.
        if (!valid) {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // A surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives D83D and then DE00.
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += char16_t(c);
        }
        i += length;
    }
    return text;
}

} // namespace

// The three memory kinds share one text; Unexpected falls through to the generic text.
const char* PlatformError::what() const noexcept
{
    switch (failure_) {
    case Failure::ClipboardUnreadable:
        return "the clipboard could not be read";
    case Failure::ClipboardUnwritable:
        return "the clipboard could not be written";
    case Failure::NoBrowser:
        return "no web browser could be started";
    case Failure::OutOfMemory:
    case Failure::TextNotShown:
    case Failure::HistoryLost:
        return "out of memory";
    case Failure::Unexpected:
        break;
    }
    return "the command failed";
}

std::u16string messageFor(Failure failure, std::string_view detail)
{
    switch (failure) {
    case Failure::ClipboardUnreadable:
        return u"无法读取剪贴板。\nThe clipboard could not be read.";
    case Failure::ClipboardUnwritable:
        return u"无法写入剪贴板。\nThe clipboard could not be written.";
    case Failure::NoBrowser:
        // The address is in the message so that the user can open it by hand.
        return u"无法打开浏览器。请手动访问：\n" + std::u16string(helpAddress()) +
               u"\n\nNo web browser could be started. Please open the address above by hand.";
    case Failure::OutOfMemory:
        return u"内存不足，操作未完成。文本保留为最后完成的步骤。\n"
               u"Out of memory: the command stopped; the text is as its last finished step left it.";
    case Failure::TextNotShown:
        return u"内存不足，无法显示文本。\nOut of memory: the text could not be shown.";
    case Failure::HistoryLost:
        return u"内存不足，此前的操作无法撤销。文本为命令的结果。\n"
               u"Out of memory: the text is the command's result, but what came before can no longer be undone.";
    case Failure::Unexpected:
        break;
    }
    // detail is used only here; when it is empty, the message ends at the colon.
    return u"操作失败。\nThe command failed: " + fromUtf8(detail);
}

std::u16string messageForCurrentException()
{
    // Must be called inside a handler. PlatformError is caught before std::exception, from which
    // it derives. length_error counts as running out of memory. Exceptions that do not derive from
    // std::exception pass through.
    try {
        throw;
    } catch (const PlatformError& error) {
        return messageFor(error.failure());
    } catch (const std::bad_alloc&) {
        return messageFor(Failure::OutOfMemory);
    } catch (const std::length_error&) {
        return messageFor(Failure::OutOfMemory);
    } catch (const std::exception& error) {
        return messageFor(Failure::Unexpected, error.what());
    }
}

} // namespace tagwell
