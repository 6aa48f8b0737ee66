#include "CoachDecision.h"

namespace pellam {

CoachDecision CoachDecision::notYetRepeated(std::int64_t count, std::int64_t needs) {
    return CoachDecision(Kind::notYetRepeated, count, needs);
}

bool CoachDecision::operator==(const CoachDecision& other) const {
    if (kind_ != other.kind_)
        return false;
    return kind_ != Kind::notYetRepeated || (count_ == other.count_ && needs_ == other.needs_);
}

} // namespace pellam
