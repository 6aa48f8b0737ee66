#include "ScrapeService.h"

#include <QTimer>

namespace pellam {

struct ScrapeService::Worker {};

ScrapeService::~ScrapeService() = default;

} // namespace pellam
