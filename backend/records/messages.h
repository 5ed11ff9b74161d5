// The texts with which reading JSON and stored enumeration texts fails. They are the program's
// own texts, shown to the page byte for byte, so none may be reworded.
#pragma once

#include <string_view>

namespace velmor::records::msg {

// A command argument that cannot be read, and the two causes that do not come from the reader.
inline constexpr std::string_view kInvalidArgs = "invalid args `{}` for command `{}`: {}";
inline constexpr std::string_view kMissingRequiredKey = "command {} missing required key {}";
inline constexpr std::string_view kBytesPayload =
    "command {} expected a value for key {} but the IPC call used a bytes payload";

// The JSON reader's messages.
inline constexpr std::string_view kInvalidType = "invalid type: {}, expected {}";
inline constexpr std::string_view kInvalidValue = "invalid value: {}, expected {}";
inline constexpr std::string_view kInvalidLength = "invalid length {}, expected {}";
inline constexpr std::string_view kMissingField = "missing field `{}`";
inline constexpr std::string_view kDuplicateField = "duplicate field `{}`";
inline constexpr std::string_view kUnknownVariant = "unknown variant `{}`, expected {}";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kAtPosition = "{} at line {} column {}";

// Descriptions of the value that was found.
inline constexpr std::string_view kFoundNull = "null";
inline constexpr std::string_view kFoundBoolean = "boolean `{}`";
inline constexpr std::string_view kFoundInteger = "integer `{}`";
inline constexpr std::string_view kFoundFloat = "floating point `{}`";
inline constexpr std::string_view kFoundString = "string {}";
inline constexpr std::string_view kFoundSequence = "sequence";
inline constexpr std::string_view kFoundMap = "map";

// Descriptions of what was expected.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBoolean = "a boolean";
inline constexpr std::string_view kExpectSequence = "a sequence";
inline constexpr std::string_view kExpectMap = "a map";
inline constexpr std::string_view kExpectU8 = "u8";
inline constexpr std::string_view kExpectU32 = "u32";
inline constexpr std::string_view kExpectU64 = "u64";
inline constexpr std::string_view kExpectI64 = "i64";
inline constexpr std::string_view kExpectUnit = "unit";
inline constexpr std::string_view kExpectStringOrMap = "string or map";
inline constexpr std::string_view kExpectSingleKeyMap = "map with a single key";
inline constexpr std::string_view kExpectStruct = "struct {}";
inline constexpr std::string_view kExpectStructWith = "struct {} with {} elements";
inline constexpr std::string_view kExpectFewerElements = "fewer elements in array";
inline constexpr std::string_view kExpectOneVariant = "`{}`";
inline constexpr std::string_view kExpectTwoVariants = "`{}` or `{}`";
inline constexpr std::string_view kExpectOneOf = "one of {}";

// Stored enumeration texts that name no value.
inline constexpr std::string_view kUnknownDeploymentScope = "未知部署范围: {}";
inline constexpr std::string_view kUnknownDeploymentMode = "未知部署模式: {}";
inline constexpr std::string_view kUnknownHealthStatus = "未知部署状态: {}";
inline constexpr std::string_view kUnknownIconSource = "未知图标来源: {}";
inline constexpr std::string_view kUnknownWorkspaceType = "未知工作区类型: {}";

}  // namespace velmor::records::msg
