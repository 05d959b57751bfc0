// WenBen's document as the commands see it, kept exact: a text that the
// program wrote is read back as written (CR LF, lone CR, NUL, lone
// surrogates, which the widget cannot hold as they are) until the user edits
// it; after an edit it is read from the widget. A command's writes wait here
// until its commit, which hands them to the widget as one step of Undo.
//
// The history is a row of Qt documents, one a page: a command that replaces
// the whole text opens a new page, shown empty and then taking the text in,
// so that neither the old text's removal nor its return on Undo costs the
// widget a thing; a Convert of few signs edits the page in place. Typing is the
// page's own Qt history. Each page after the first begins with a step that
// changes nothing visible: undoing it is undoing the command, which shows the
// page before (at its end, with one such step to redo that leads back). The
// widget's own Undo and Redo, by key or by its menu, go to a page's ends;
// settle() then turns the page.
//
// The rules are the core's (core/history.h): a write that leaves the text as
// it was opens no page, and the pages are its steps, bounded by the bytes of
// their texts; past the bound the oldest pages go. A far page keeps only what
// makes it again: a page that a Convert made, nothing (it is converted again
// from the page before it), and a page whose one step of its own is a Convert
// in place, the text before that Convert.
#pragma once

#include "core/commands.h"
#include "core/history.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QTextCursor;
class QTextDocument;

namespace tagwell {

class WenBenText : public QObject, public TextArea {
public:
    explicit WenBenText(QPlainTextEdit& edit, std::size_t historyBound = DefaultHistoryBound);
    ~WenBenText() override;

    Text text() const override;
    void setText(Text text) override;
    std::optional<InPlaceCosts> inPlaceCosts() const override;
    void setConverted(ConversionPlan plan) override;
    void setConvertedWhole(const Text& text, CheckState state) override;
    void commit() override;

    // Shows the page that the widget's last Undo or Redo went past the end
    // of; before anything reads the text or moves in the history.
    void settle();

private:
    // A page far from the one shown, holding nothing but the text a command
    // wrote, keeps that text alone: a Qt document keeps a layout for each of
    // its lines once shown (a quarter of a gigabyte for a 100 MiB text).
    struct Page {
        std::unique_ptr<QTextDocument> document; // none while frozen
        std::optional<QString> frozen;           // its text then, where not in `exact`
        // By position in the page's undo history: the texts the program
        // wrote there that the widget would not give back as written.
        std::map<int, Text> exact;
        // Where its step on to the next page stands, once it has one.
        std::optional<int> stepOnAt;
        // Where its history stands right after its opening step, and whether
        // it has steps of its own beyond it (typing, a Convert in place).
        int openedAt = 0;
        bool ownSteps = false;
        // The Convert that made it of the page before, which can make it again.
        std::optional<CheckState> remade;
        // Its one step of its own, where that is a Convert in place right
        // after its opening step; and, while it has a document, the text
        // before it.
        std::optional<CheckState> convertedInPlace;
        std::optional<Text> beforeConvert;
        // The first page has no opening step: Undo goes no further back.
        bool opening = true;
    };
    // A replacement in the widget's positions, which hold a CR LF as one
    // line break.
    struct Placed {
        int start, end;
        QString replacement;
    };
    enum class Turn { None, Back, Forward };

    QTextDocument& document() const;
    Page& page() { return pages_[current_]; }
    const Text* exactText() const;
    Text shownText() const;
    bool shows(const Text& text, std::size_t& size) const;
    Text widgetText() const;
    Text textOf(std::size_t index) const;
    int undoPosition() const;
    void forgetFrom(int position);
    std::unique_ptr<QTextDocument> newPage() const;
    std::unique_ptr<QTextDocument> takeIn(const Text& text, const std::function<void(QTextCursor&)>& fill);
    static void open(QTextDocument& built);
    void openPage(Text text, std::size_t bytes);
    void addPage(std::unique_ptr<QTextDocument> built, Text text, std::optional<CheckState> remade, std::size_t bytes,
                 std::optional<bool> bends = std::nullopt);
    void show(std::size_t index);
    void dropLaterPages();
    void dropOldestPages(std::size_t count);
    void freezeFarPages();
    std::unique_ptr<QTextDocument> buildPage(const QString& text, bool opening) const;
    QTextDocument& thaw(std::size_t index);
    static void giveStepOn(Page& page, QTextDocument& document);
    void editInPlace(Text text, const std::vector<Placed>& placed, std::optional<bool> bends);
    void applyInPlace(QTextDocument& document, const std::vector<Placed>& placed);
    std::vector<Placed> placedOf(const ConversionPlan& plan, const Text* exact) const;
    Text baseOf(std::size_t index) const;
    void keepWritten(Text text, std::optional<bool> bends = std::nullopt);
    void watch(QTextDocument& document);
    void changed(QTextDocument* document);
    void noticeEdit();

    QPlainTextEdit& edit_;
    std::vector<Page> pages_;
    std::size_t current_ = 0;
    Turn turn_ = Turn::None;
    std::optional<Text> pending_;
    std::optional<std::vector<Placed>> pendingEdits_; // in place, for pending_
    std::unique_ptr<QTextDocument> pendingPage_;      // built already, for pending_
    std::optional<CheckState> pendingConvert_;        // the Convert that made pending_
    std::optional<bool> pendingBends_;                // whether the widget would bend pending_, where known
    History history_;                                 // a step for each page after the first
    // The text the program last wrote, while the widget shows it as it was
    // written: read without asking the widget.
    std::optional<Text> written_;
    int lastPosition_ = 0;
    bool writing_ = false;
};

} // namespace tagwell
