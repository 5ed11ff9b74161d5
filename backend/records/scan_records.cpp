// The writer of the one record whose keys vary.
#include "records/scan_records.h"

namespace velmor::records {

void JsonWrite<DetectionSource>::write(JsonOut& out, const DetectionSource& value) {
  out.begin_object();
  out.key("kind");
  switch (value.kind) {
    case DetectionSource::Kind::Cli:
      out.string("cli");
      break;
    case DetectionSource::Kind::Desktop:
      out.string("desktop");
      break;
    case DetectionSource::Kind::Ide:
      out.string("ide");
      out.key("ide");
      out.string(value.ide);
      break;
  }
  out.end_object();
}

}  // namespace velmor::records
