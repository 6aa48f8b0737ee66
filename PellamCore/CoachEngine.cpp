#include "CoachEngine.h"

#include <algorithm>

namespace pellam {

CoachEngine::CoachEngine(UsageStore& store, CoachPolicy policy, Clock clock)
    : policy_(policy), store_(store), clock_(std::move(clock)) {}

CoachDecision CoachEngine::decide(std::string_view bundleID, std::string_view command, double elapsed) const {
    if (store_.hasLearned(bundleID, command))
        return CoachDecision::alreadyLearned();
    // Written this way round so that a NaN pick is not too fast.
    if (policy_.minimumElapsed > elapsed)
        return CoachDecision::tooFast();

    const Date now = clock_();
    const std::int64_t count = store_.count(bundleID, command, now - policy_.window);
    if (count < policy_.repeatsBeforeNudging)
        return CoachDecision::notYetRepeated(count, policy_.repeatsBeforeNudging);

    // A clock that went backwards gives a negative gap, which is still a cooldown.
    if (const auto last = lastNudge_.find(UsageStore::identity(bundleID, command));
        last != lastNudge_.end() && policy_.perCommandCooldown > now - last->second)
        return CoachDecision::cooldown();

    const Date dayAgo = now - day;
    const auto recent = std::count_if(nudgesToday_.begin(), nudgesToday_.end(),
                                      [dayAgo](Date nudge) { return nudge >= dayAgo; });
    if (recent >= policy_.dailyCap)
        return CoachDecision::dailyCapReached();
    return CoachDecision::nudge();
}

CoachDecision CoachEngine::consider(std::string_view bundleID, std::string_view command, double elapsed) {
    const CoachDecision decision = decide(bundleID, command, elapsed);
    if (decision.kind() != CoachDecision::Kind::nudge)
        return decision;
    const Date now = clock_();
    lastNudge_.insert_or_assign(UsageStore::identity(bundleID, command), now);
    nudgesToday_.push_back(now);
    const Date dayAgo = now - day;
    std::erase_if(nudgesToday_, [dayAgo](Date nudge) { return nudge < dayAgo; });
    return decision;
}

} // namespace pellam
