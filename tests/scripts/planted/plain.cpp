// What data code may use builds under the same rule, so the other plants fail for the
// window alone.
#include "core/database/database_service.h"
#include "core/format/date_time_format.h"
#include "core/utils/api_result.h"

#include <QDateTime>
#include <QString>

int plantedPlain() { return ApiResult<int>::failure(QString()).isFailure() ? 0 : 1; }
