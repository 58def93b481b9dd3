/*
 * Keeps the list and its hash index in step, so that each index entry is the position of an
 * account still in the list.
 */
#include "statements/AccountList.h"

#include <functional>

namespace {
size_t hashOf(std::string_view s)
{
    return std::hash<std::string_view>{}(s);
}
} // namespace

bool AccountList::Contains(std::string_view account) const
{
    // Different accounts can share a hash, so each candidate's text is compared.
    auto [from, to] = index_.equal_range(hashOf(account));
    for (auto it = from; it != to; ++it)
        if (list_[it->second] == account)
            return true;
    return false;
}

bool AccountList::Add(const std::string &account)
{
    if (Contains(account))
        return false;
    index_.emplace(hashOf(account), list_.size());
    list_.push_back(account);
    return true;
}

void AccountList::Truncate(size_t n)
{
    while (list_.size() > n) {
        // Picks the entry by position, as others may share the hash; cutting five to three removes
        // positions 4 and 3.
        auto [from, to] = index_.equal_range(hashOf(list_.back()));
        for (auto it = from; it != to; ++it)
            if (it->second == list_.size() - 1) {
                index_.erase(it);
                break;
            }
        list_.pop_back();
    }
}

void AccountList::clear()
{
    list_.clear();
    index_.clear();
}
