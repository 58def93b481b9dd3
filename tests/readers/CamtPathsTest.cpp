// Where the camt reader's rules look for a value: the match that compares at
// once where no wrapper can be passed over against the walk over every element.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "readers/CamtPaths.h"

using namespace camt;

namespace {

std::string Describe(const std::vector<uint8_t> &stack, size_t base,
                     const std::vector<uint8_t> &path)
{
    std::string s = "stack";
    for (uint8_t t : stack)
        s += " " + std::string(t < tTagCount ? NameOf(t) : "any") + (t == tOther ? "?" : "");
    s += " base " + std::to_string(base) + " path";
    for (uint8_t t : path)
        s += " " + std::string(t < tTagCount ? NameOf(t) : t == tAnyAmount ? "*Amt" : "**");
    return s;
}

} // namespace

TEST(CamtPaths, MatchingAtOnceFindsWhatTheWalkOverEveryElementFinds)
{
    // Every path the rules and the reader look for.
    std::set<std::vector<uint8_t>> paths = {{tNtryDtls, tTxDtls},
                                            {tRltdPties, tDbtr},
                                            {tRltdPties, tCdtr},
                                            {tRltdAgts, tDbtrAgt},
                                            {tRltdAgts, tCdtrAgt}};
    for (Scope scope :
         {Scope::Group, Scope::Statement, Scope::Entry, Scope::Balance, Scope::Detail})
        for (size_t leaf = 0; leaf < tTagCount; ++leaf)
            for (const PathRule *r : RulesOf(scope, uint8_t(leaf)))
                paths.insert(std::vector<uint8_t>(r->path.begin(), r->path.begin() + r->length));
    ASSERT_GT(paths.size(), 40u);
    size_t found = 0, compared = 0;
    const auto expectSame = [&](const std::vector<uint8_t> &stack, size_t base,
                                const std::vector<uint8_t> &path) {
        const bool plain = PathAtPlain(stack.data(), stack.size(), base, path.data(), path.size());
        ASSERT_EQ(PathAt(stack.data(), stack.size(), base, path.data(), path.size()), plain)
            << Describe(stack, base, path);
        found += plain;
        ++compared;
    };
    // The path below a head, with wrappers after any of its elements, each
    // element in turn replaced by one that a path treats apart, one element
    // more or fewer at its end.
    const uint8_t others[] = {tPty,  tOther, tTxAmt,     tCntrValAmt, tAnncdPstngAmt, tAmt,
                              tDbtr, tCdtr,  tUltmtDbtr, tUltmtCdtr,  tInitgPty,      tNm};
    const std::vector<uint8_t> head = {tDocument, tBkToCstmrStmt, tStmt, tNtry, tNtryDtls, tTxDtls};
    for (const auto &path : paths) {
        const uint8_t *from = path[0] == tAnyDepth ? path.data() + 1 : path.data();
        const std::vector<uint8_t> below(from, path.data() + path.size());
        for (size_t base = 0; base < head.size(); ++base)
            for (unsigned wrappers = 0; wrappers < (2u << below.size()); ++wrappers) {
                std::vector<uint8_t> stack(head.begin(), head.begin() + long(base) + 1);
                if (wrappers & 1)
                    stack.push_back(tPty);
                for (size_t k = 0; k < below.size(); ++k) {
                    stack.push_back(below[k]);
                    if (wrappers >> (k + 1) & 1)
                        stack.push_back(tPty);
                }
                for (size_t base2 = 0; base2 <= base + 1; ++base2)
                    expectSame(stack, base2, path);
                for (size_t j = base + 1; j < stack.size(); ++j)
                    for (uint8_t other : others) {
                        std::vector<uint8_t> changed = stack;
                        changed[j] = other;
                        expectSame(changed, base, path);
                    }
                std::vector<uint8_t> longer = stack, shorter = stack;
                longer.push_back(below.back());
                shorter.pop_back();
                expectSame(longer, base, path);
                expectSame(shorter, base, path);
            }
    }
    // Stacks of any tags, paths of the rules and of any tags.
    std::mt19937 random(17);
    const std::vector<std::vector<uint8_t>> list(paths.begin(), paths.end());
    for (int round = 0; round < 300000; ++round) {
        std::vector<uint8_t> stack(random() % 9);
        for (uint8_t &t : stack)
            t = random() % 3 == 0 ? others[random() % std::size(others)]
                                  : uint8_t(random() % tTagCount);
        std::vector<uint8_t> path;
        if (round % 2) {
            path = list[random() % list.size()];
        } else {
            path.resize(1 + random() % 5);
            for (uint8_t &t : path)
                t = random() % 4 == 0 ? tAnyAmount : uint8_t(1 + random() % (tTagCount - 1));
            if (random() % 5 == 0)
                path[0] = tAnyDepth;
            if (path[0] == tAnyDepth && path.size() == 1)
                path.push_back(tNm);
        }
        if (!stack.empty() && random() % 2)
            stack.back() = path.back(); // the element itself matches
        expectSame(stack, stack.empty() ? 0 : random() % stack.size(), path);
    }
    // The cases matched too, not only refused alike.
    EXPECT_GT(found, 10000u);
    EXPECT_GT(compared, 500000u);
}
