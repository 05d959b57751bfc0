#include "core/history.h"

namespace tagwell {

History::Dropped History::add(std::size_t bytes)
{
    // The only allocation, first: when it fails, nothing has changed.
    sizes_.push_back(bytes);
    Dropped dropped = dropUndoneBefore(sizes_.size() - 1);
    ++done_;
    bytes_ += bytes;
    dropped.oldest = dropOldestPastBound();
    return dropped;
}

History::Dropped History::grow(std::size_t bytes)
{
    if (done_ == 0)
        return {};
    Dropped dropped = dropUndone();
    sizes_[done_ - 1] += bytes;
    bytes_ += bytes;
    dropped.oldest = dropOldestPastBound();
    return dropped;
}

History::Dropped History::dropUndone()
{
    return dropUndoneBefore(sizes_.size());
}

// The undone steps in [done_, end) go; the ones after `end` stay.
History::Dropped History::dropUndoneBefore(std::size_t end)
{
    Dropped dropped;
    dropped.undone = end - done_;
    for (std::size_t i = done_; i < end; ++i)
        bytes_ -= sizes_[i];
    sizes_.erase(sizes_.begin() + std::ptrdiff_t(done_), sizes_.begin() + std::ptrdiff_t(end));
    return dropped;
}

// Only done steps are dropped: after a change there are no others.
std::size_t History::dropOldestPastBound()
{
    std::size_t dropped = 0;
    while (bytes_ > bound_ && done_ > 0) {
        bytes_ -= sizes_.front();
        sizes_.pop_front();
        --done_;
        ++dropped;
    }
    return dropped;
}

bool History::undo()
{
    if (done_ == 0)
        return false;
    --done_;
    return true;
}

bool History::redo()
{
    if (done_ == sizes_.size())
        return false;
    ++done_;
    return true;
}

void History::clear()
{
    sizes_.clear();
    done_ = 0;
    bytes_ = 0;
}

} // namespace tagwell
