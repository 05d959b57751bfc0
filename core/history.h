// The rules of Undo and Redo, once for every window.
//
// Only a change makes a step: a command (Paste, Convert, Clear) or an edit
// that leaves the text exactly as it was makes none and keeps the Redo steps.
// A change makes one step, done; the undone steps after it go. Undo and Redo
// past either end do nothing. The history is bounded by the bytes of the
// texts its steps keep (the text on screen is not counted and never dropped):
// past the bound the oldest steps go first, and a step larger than the bound
// on its own keeps no history at all.
//
// History is the bookkeeping alone: a front-end keeps its steps in whatever
// form its control needs, in the same order, and drops what it is told to.
// StepHistory keeps them beside it for a front-end that has nothing better.
#pragma once

#include "core/conversion.h"

#include <cstddef>
#include <deque>
#include <string_view>

namespace tagwell {

inline constexpr std::size_t DefaultHistoryBound = std::size_t(256) << 20;

// Whether a command or an edit that turned `before` into `after` makes a step.
inline bool makesStep(std::u16string_view before, std::u16string_view after)
{
    return before != after;
}

// What a whole replacement of the text keeps, in bytes of 16-bit text: the
// text before it, for Undo, and the text after it, for Redo, unless Redo can
// make that again from the text before (a Convert).
inline std::size_t wholeStepBytes(std::size_t before, std::size_t after, bool remade)
{
    return 2 * (before + (remade ? 0 : after));
}

class History {
public:
    explicit History(std::size_t bound = DefaultHistoryBound) : bound_(bound) {}

    // What the front-end drops of the steps it keeps, in this order: the
    // last `undone` ones, then the first `oldest` (the new one among them
    // when it alone is past the bound).
    struct Dropped {
        std::size_t undone = 0;
        std::size_t oldest = 0;
    };

    // A new step, done, that keeps `bytes`.
    [[nodiscard]] Dropped add(std::size_t bytes);
    // The last step took on an edit that keeps `bytes` more (typing on).
    [[nodiscard]] Dropped grow(std::size_t bytes);
    // The undone steps go, as before a change that the front-end makes a
    // step of its own way.
    [[nodiscard]] Dropped dropUndone();

    // False, and nothing moves, at either end.
    bool undo();
    bool redo();
    void clear();

    std::size_t done() const { return done_; }
    std::size_t undone() const { return sizes_.size() - done_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t bound() const { return bound_; }

private:
    Dropped dropUndoneBefore(std::size_t end);
    std::size_t dropOldestPastBound();

    std::size_t bound_;
    std::deque<std::size_t> sizes_;
    std::size_t done_ = 0;
    std::size_t bytes_ = 0;
};

// A history with the front-end's own steps beside it.
template <class Step> class StepHistory {
public:
    explicit StepHistory(std::size_t bound = DefaultHistoryBound) : history_(bound) {}

    void add(Step step, std::size_t bytes)
    {
        // Made room for first: a failure to store the step leaves the steps
        // as they were.
        steps_.push_back(std::move(step));
        History::Dropped dropped;
        try {
            dropped = history_.add(bytes);
        } catch (...) {
            steps_.pop_back();
            throw;
        }
        apply(dropped, 1);
    }
    void grow(std::size_t bytes) { apply(history_.grow(bytes), 0); }
    void dropUndone() { apply(history_.dropUndone(), 0); }

    // The step to take back or to take again; nullptr at either end.
    Step* undo() { return history_.undo() ? &steps_[history_.done()] : nullptr; }
    Step* redo() { return history_.redo() ? &steps_[history_.done() - 1] : nullptr; }
    // The step that the next edit may join: the last one, when it is done.
    Step* last() { return history_.undone() == 0 && history_.done() > 0 ? &steps_.back() : nullptr; }

    void clear()
    {
        history_.clear();
        steps_.clear();
    }
    bool canUndo() const { return history_.done() > 0; }
    bool canRedo() const { return history_.undone() > 0; }
    const History& history() const { return history_; }

private:
    // `added`: a step is at the end already that the history's undone ones
    // are before.
    void apply(History::Dropped dropped, std::size_t added)
    {
        const auto end = steps_.end() - std::ptrdiff_t(added);
        steps_.erase(end - std::ptrdiff_t(dropped.undone), end);
        steps_.erase(steps_.begin(), steps_.begin() + std::ptrdiff_t(dropped.oldest));
    }

    History history_;
    std::deque<Step> steps_;
};

} // namespace tagwell
