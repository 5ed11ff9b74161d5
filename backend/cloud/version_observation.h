// Recording the newest cloud versions the page saw for cloud skills that library skills are
// linked to, and moving a link's baseline forward where the library already holds that content.
#pragma once

#include <span>

#include "base/result.h"
#include "db/connection.h"
#include "records/cloud_inputs.h"

namespace velmor::cloud {

// For each observation in order, on every owner's link to its cloud skill: the newest version is
// recorded (a failure ends the call with the database error; earlier observations stay), then the
// baseline moves to it where the linked library skill's content hash equals the observed hash
// and the baseline's does not (a failure there is ignored). Each statement commits by itself.
// Requires: DB lock held.
Result<void> observe_library_cloud_versions(
    db::Connection& connection, std::span<const records::LibraryCloudObservation> observations);

}  // namespace velmor::cloud
