#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CoachDecision.h"
#include "CoachPolicy.h"
#include "Date.h"
#include "UsageStore.h"

namespace pellam {

// Decides whether a mouse pick deserves a teaching nudge. Reads the usage store, never writes it; its
// memory of nudges lives only as long as the process. Main thread only.
class CoachEngine {
public:
    static constexpr double day = 86'400; // the daily cap is a rolling 24 hours

    explicit CoachEngine(UsageStore& store, CoachPolicy policy = {}, Clock clock = Date::now);

    // The answer for a pick that was already recorded in the store; changes nothing.
    CoachDecision decide(std::string_view bundleID, std::string_view command, double elapsed) const;
    // decide, and remember the nudge when the answer is nudge.
    CoachDecision consider(std::string_view bundleID, std::string_view command, double elapsed);

    const CoachPolicy& policy() const { return policy_; }
    void setPolicy(const CoachPolicy& policy) { policy_ = policy; }

private:
    CoachPolicy policy_;
    const UsageStore& store_;
    Clock clock_;
    std::unordered_map<std::string, Date> lastNudge_; // by command identity
    std::vector<Date> nudgesToday_;                   // oldest first
};

} // namespace pellam
