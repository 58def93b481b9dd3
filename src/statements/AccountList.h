#pragma once
// The distinct statement accounts of one import in the order first met. An
// index of hashes beside the list makes each lookup constant time, so an
// import of many accounts stays linear in its statements.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AccountList
{
  public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    // Appends the account unless it is already held; true when appended.
    bool Add(const std::string &account);
    bool Contains(std::string_view account) const;
    // Drops the entries after the first n (a file's accounts on its rollback).
    void Truncate(size_t n);
    void clear();

    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    const std::string &operator[](size_t i) const { return list_[i]; }
    const_iterator begin() const { return list_.begin(); }
    const_iterator end() const { return list_.end(); }
    const std::vector<std::string> &Entries() const { return list_; }

    friend bool operator==(const AccountList &a, const std::vector<std::string> &b)
    {
        return a.list_ == b;
    }

  private:
    std::vector<std::string> list_;
    // Hash of an account to its index in list_; the text is held once.
    std::unordered_multimap<size_t, size_t> index_;
};
