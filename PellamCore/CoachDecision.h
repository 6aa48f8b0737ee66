#pragma once

#include <cstdint>

namespace pellam {

// The coach's answer for one pick. Only notYetRepeated carries numbers.
class CoachDecision {
public:
    enum class Kind { notYetRepeated, nudge, alreadyLearned, cooldown, dailyCapReached, tooFast };

    // count picks within the window so far, needs the policy's repeats
    static CoachDecision notYetRepeated(std::int64_t count, std::int64_t needs);
    static CoachDecision nudge() { return CoachDecision(Kind::nudge); }
    static CoachDecision alreadyLearned() { return CoachDecision(Kind::alreadyLearned); }
    static CoachDecision cooldown() { return CoachDecision(Kind::cooldown); }
    static CoachDecision dailyCapReached() { return CoachDecision(Kind::dailyCapReached); }
    static CoachDecision tooFast() { return CoachDecision(Kind::tooFast); }

    Kind kind() const { return kind_; }
    std::int64_t count() const { return count_; }
    std::int64_t needs() const { return needs_; }

    bool operator==(const CoachDecision& other) const;

private:
    explicit CoachDecision(Kind kind, std::int64_t count = 0, std::int64_t needs = 0)
        : kind_(kind), count_(count), needs_(needs) {}

    Kind kind_;
    std::int64_t count_;
    std::int64_t needs_;
};

} // namespace pellam
