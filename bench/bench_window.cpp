// tagwell-bench [FILE]: the real Form1 on the offscreen platform with big
// texts. Prints one `name value` line per figure, medians of several runs;
// each window figure is measured in the same runs as its yardstick, one
// replacement of the whole text of a twin of WenBen (a plain text box of its
// size and font, beside it), so their ratio is what counts. Last, a long
// session: resident memory after rounds of Paste and Convert of different
// texts, which the history's bound must keep from growing.
#include "core/conversion.h"
#include "keep.h"
#include "platform/qt_text.h"
#include "platform/system_clipboard.h"
#include "report.h"
#include "ui/big_texts.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 5;

QString generatedSource(qsizetype size)
{
    static const QString chunk =
        u"template <typename T, typename Alloc = std::allocator<T>>\n"
        "class vector {\n  public:\n    std::size_t size() const { return end_ - begin_; }\n"
        "    bool empty() const { return size() == 0 && begin_ != nullptr; } // a < b && c > d\n"
        "    T* begin_ = nullptr; T* end_ = nullptr;\n};\n/* <pre>example</pre> 文本 */\n"_s;
    QString text;
    text.reserve(size + chunk.size());
    while (text.size() < size)
        text += chunk;
    text.truncate(size);
    return text;
}

struct NoLauncher : tagwell::Launcher {
    void open(std::u16string_view) override {}
};

// Milliseconds of `work`, including the events it leaves for the event loop
// (the relayout and repaint that the user waits for).
double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

class Bench {
public:
    Bench() : form_(clipboard_, launcher_)
    {
        form_.setFailureReporter(
            [](QWidget*, const QString& message) { std::fprintf(stderr, "failure: %s\n", qPrintable(message)); });
        form_.show();
        twin_.setFont(form_.WenBen->font());
        twin_.resize(form_.WenBen->size());
        twin_.show();
        QCoreApplication::processEvents();
    }

    // The yardstick: the twin's whole text replaced, as a text box without
    // a history takes one, over a text as big as the window's was.
    double setTextMs(const QString& over, const QString& text)
    {
        twin_.setPlainText(over);
        QCoreApplication::processEvents();
        return timeMs([&] { twin_.setPlainText(text); });
    }

    void load(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        form_.ZhanTie->click();
        QCoreApplication::processEvents();
    }

    // Convert on `text`, and the yardstick: setting the converted text, as
    // the window did before commands could be undone. Also the Undo that
    // brings the text back.
    struct ConvertTimes {
        double convert, setText, undo;
    };
    ConvertTimes convertAndSetText(const QString& text)
    {
        const QString converted =
            tagwell::toQString(tagwell::convertText<char16_t>(text.toStdU16String(), tagwell::CheckState::Checked));
        // Pasted anew each run, as a user would: over another text, so that
        // the Paste is a step, and what Redo had goes with it.
        const QString other = text.sliced(text.size() / 2) + text.first(text.size() / 2);
        std::vector<double> convert, setText, undo;
        for (int i = 0; i < Runs; ++i) {
            load(other);
            load(text);
            convert.push_back(timeMs([&] { form_.ZhuanHuan->click(); }));
            if (form_.WenBen->document()->characterCount() != converted.size() + 1)
                std::fprintf(stderr, "unexpected conversion result\n");
            undo.push_back(timeMs([&] { form_.WenBen->undo(); }));
            if (form_.WenBen->document()->characterCount() != text.size() + 1)
                std::fprintf(stderr, "unexpected text after Undo\n");
            setText.push_back(setTextMs(text, converted));
        }
        return {median(convert), median(setText), median(undo)};
    }

    // Paste and Convert of `rounds` texts, each different.
    void session(const QString& text, int first, int rounds)
    {
        for (int round = first; round < first + rounds; ++round) {
            const qsizetype cut = (qsizetype(round) * 7919) % text.size();
            load(text.sliced(cut) + text.first(cut));
            form_.ZhuanHuan->click();
            QCoreApplication::processEvents();
        }
    }

    // Paste over a text as big, Copy, and the yardstick: setting the text
    // over one as big, as Paste did before it could be undone.
    void pasteAndCopy(const QString& text)
    {
        // Over another text: a Paste of the text already there changes nothing.
        const QString other = text.sliced(text.size() / 2) + text.first(text.size() / 2);
        std::vector<double> paste, copy, setText;
        for (int i = 0; i < Runs; ++i) {
            load(other);
            QGuiApplication::clipboard()->setText(text);
            paste.push_back(timeMs([&] { form_.ZhanTie->click(); }));
            QGuiApplication::clipboard()->clear();
            copy.push_back(timeMs([&] { form_.FuZhi->click(); }));
            setText.push_back(setTextMs(other, text));
        }
        print("paste_window_ms", median(paste));
        print("settext_same_ms", median(setText));
        print("paste_vs_settext", median(paste) / median(setText));
        print("copy_window_ms", median(copy));
    }

private:
    tagwell::SystemClipboard clipboard_;
    NoLauncher launcher_;
    tagwell::Form1 form_;
    QPlainTextEdit twin_;
};

double residentMib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

std::pair<double, double> coreAndMemcpy(const QString& text)
{
    const std::u16string source = text.toStdU16String();
    std::vector<double> core, copy;
    std::u16string target(source.size(), u'\0');
    for (int i = 0; i < Runs; ++i) {
        core.push_back(timeMs([&] { tagwell::convertText<char16_t>(source, tagwell::CheckState::Checked); }));
        copy.push_back(timeMs([&] {
            std::memcpy(target.data(), source.data(), source.size() * sizeof(char16_t));
            keep(target.data());
        }));
    }
    const double mib = double(source.size() * sizeof(char16_t)) / (1 << 20);
    return {mib / (median(core) / 1000), mib / (median(copy) / 1000)};
}

} // namespace

int main(int argc, char** argv)
{
    tagwell::keepBigTextsApart(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString text;
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tagwell-bench: cannot read %s\n", argv[1]);
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    } else {
        text = generatedSource(10 << 20);
    }
    print("input_utf16_mib", double(text.size()) * 2 / (1 << 20));

    {
        Bench bench;
        const auto times = bench.convertAndSetText(text);
        print("convert_window_ms", times.convert);
        print("settext_window_ms", times.setText);
        print("convert_vs_settext", times.convert / times.setText);
        print("undo_convert_ms", times.undo);
        bench.pasteAndCopy(text);

        const auto small = bench.convertAndSetText(generatedSource(100 << 10));
        print("convert_window_small_ms", small.convert);
        print("settext_window_small_ms", small.setText);

        QString longLine = generatedSource(2 << 20);
        longLine.replace(u'\n', u' ');
        const auto longTimes = bench.convertAndSetText(longLine);
        print("convert_longline_ms", longTimes.convert);
        print("settext_longline_ms", longTimes.setText);
        print("longline_convert_vs_settext", longTimes.convert / longTimes.setText);

        // HTML, this tool's most common input: a sign every few characters;
        // and the most signs a text can hold: every character one, in lines.
        const auto repeated = [](const QString& chunk) {
            QString text;
            while (text.size() < (10 << 20))
                text += chunk;
            text.truncate(10 << 20);
            return text;
        };
        const auto convertCase = [&bench](const std::string& name, const QString& text) {
            const auto times = bench.convertAndSetText(text);
            print(("convert_" + name + "_ms").c_str(), times.convert);
            print(("settext_" + name + "_ms").c_str(), times.setText);
            print((name + "_convert_vs_settext").c_str(), times.convert / times.setText);
            print(("undo_" + name + "_ms").c_str(), times.undo);
        };
        convertCase("html", repeated(u"<tr><td class=\"name\"><a href=\"/item?id=42&amp;x=1\">Item</a></td>"
                                     u"<td>3 &lt; 4</td></tr>\n<li><b>bold</b> and <i>italic</i> <br/></li>\n"_s));
        convertCase("signs", repeated(u"<<<<>>>><<<<>>>><<<<>>>><<<<>>>><<<<>>>><<<<>>>><<<<>>>><<<<>>>>\n"_s));

        const auto [core, memcpyRate] = coreAndMemcpy(text);
        print("core_utf16_mib_per_s", core);
        print("memcpy_mib_per_s", memcpyRate);
    }

    // A long day of big texts: the growth from 15 to 30 rounds must stay
    // below one round's texts (the text pasted and its conversion).
    Bench session;
    session.session(text, 0, 15);
    const double after15 = residentMib();
    session.session(text, 15, 15);
    const double after30 = residentMib();
    const double round =
        double(text.size() +
               tagwell::convertText<char16_t>(text.toStdU16String(), tagwell::CheckState::Checked).size()) *
        2 / (1 << 20);
    printSession(after15, after30, round);
    return 0;
}
