// A text area's document kept whole in standard C++: the exact text, the
// command's writes until its commit, and the history by the rules of
// history.h. For a front-end whose control cannot keep the text exactly or
// has no Undo of its own (the page), and for the suites, which run the
// history's sequences through it as through every window.
//
// Steps: a whole replacement keeps the text it replaced and, unless Redo can
// convert that again, the text it wrote; the user's edits keep the
// characters they removed and inserted, and characters typed (or erased) one
// after another, on one line, join into one step. A command that writes the
// text, even one that changes nothing, ends such a run; Copy does not.
#pragma once

#include "core/commands.h"
#include "core/history.h"

#include <optional>
#include <string_view>

namespace tagwell {

class UndoableText : public TextArea {
public:
    explicit UndoableText(std::size_t bound = DefaultHistoryBound) : steps_(bound) {}

    Text text() const override { return pending_ ? *pending_ : text_; }
    void setText(Text text) override;
    void setConvertedWhole(const Text& text, CheckState state) override;
    // Throws PlatformError(HistoryLost) when the step cannot be stored: the
    // text is the command's all the same, and the history is gone.
    void commit() override;

    // The user's edit: [at, at + removed) gave way to `inserted`, in 16-bit
    // units of the current text.
    void edit(std::size_t at, std::size_t removed, std::u16string_view inserted);

    // False, with nothing changed, at either end.
    bool undo();
    bool redo();
    bool canUndo() const { return steps_.canUndo(); }
    bool canRedo() const { return steps_.canRedo(); }
    const Text& current() const { return text_; }
    const History& history() const { return steps_.history(); }

private:
    struct Step {
        std::size_t at;
        Text removed;
        Text inserted;                    // none where Redo converts again
        std::optional<CheckState> remade; // the Convert that Redo makes again
        bool typing = false;
    };
    static bool join(Step& last, std::size_t at, std::size_t removed, std::u16string_view inserted,
                     std::u16string_view erased);

    Text text_;
    std::optional<Text> pending_;
    std::optional<CheckState> pendingConvert_;
    StepHistory<Step> steps_;
    bool typingGoesOn_ = false;
};

} // namespace tagwell
