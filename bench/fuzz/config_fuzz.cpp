// libFuzzer target: the text of config.json through the configuration reader, as get_app_config
// takes it (UTF-8 text only), with the migrations, the checks of the age divisions and the
// writer of the record form; and the same text through the generic reader save_age_divisions uses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "model/config.h"
#include "model/config_file.h"
#include "model/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallyrook;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!is_utf8(text)) return 0;
    if (auto config = read_app_config(text)) {
        migrate_app_config(*config);
        (void)validate_age_divisions(config->age_divisions);
        (void)write_app_config_pretty(*config);
    }
    (void)json_text::parse_generic(text);
    return 0;
}
