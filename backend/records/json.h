// Everything a command handler needs for JSON: the argument reader, the stored-text reader and
// the writer.
#pragma once

#include "records/arg_reader.h"
#include "records/record_write.h"
#include "records/stored_json.h"
