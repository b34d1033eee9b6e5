// libFuzzer target: a page's call text through the argument decoder. The text is parsed as the
// hosts parse it (nesting limited), written back as a reply would be, and every member of the
// argument object is decoded as each argument type the commands take.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/command.h"
#include "core/json_read.h"
#include "core/json_writer.h"
#include "model/arguments.h"
#include "model/config.h"

namespace tallyrook {
namespace {

template <class... T>
void decode_as_each(const Call& call, std::string_view key) {
    (void(decode_argument<T>(call, "fuzz", key)), ...);
}

}  // namespace
}  // namespace tallyrook

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallyrook;
    auto parsed = parse_call_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed || parsed->is_discarded()) return 0;
    (void)compact_json(nlohmann::ordered_json(*parsed));
    Call call{"fuzz", std::move(parsed).value()};
    const auto& body = std::get<0>(call.body);
    if (!body.is_object()) return 0;
    for (const auto& [key, value] : body.items())
        decode_as_each<std::string, std::optional<std::string>, std::int64_t, std::optional<std::int64_t>, double, bool,
                       std::vector<std::string>, std::vector<NewAthlete>, std::vector<GroupInput>,
                       std::vector<SponsorInput>, std::vector<GateScoreInput>, std::vector<PrizeInput>,
                       std::vector<PrizeBucketInput>, std::vector<ExportSheet>, std::vector<AgeDivision>,
                       nlohmann::json>(call, key);
    return 0;
}
