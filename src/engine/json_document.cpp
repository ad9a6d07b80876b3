/*
 * Turns a parse outcome into readable text, testing the two refusal flags first because RapidJSON
 * reports either refusal only as a generic termination.
 */
#include "engine/json_document.h"

#include <rapidjson/error/en.h>

namespace engine::json {

std::string ParseOutcome::Message() const {
    if (tooDeep) return "nesting deeper than " + std::to_string(maxDepth) + " levels";
    if (loneSurrogate) return "a string holds an unpaired surrogate";
    return rapidjson::GetParseError_En(code);
}

}  // namespace engine::json
