// GIO's side of MemoryFile: a URI scheme of the program's own, registered with GIO in this process
// only, whose files (GFile) are written into memory. A file's URI is "<scheme>:<number>:<the
// target's URI>"; the number finds the memory while its MemoryFile lives, and names nothing once
// it has gone.
#include "shell/gtk.memory_file.h"

#include <gio/gio.h>

#include <charconv>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include "shell/gtk.shell.h"

namespace tallyrook {

// What has been written to a file in memory. Written where GTK writes it and taken where the
// print ends, both on the main thread.
struct MemoryFile::Bytes {
    std::string data;
    bool closed = false;
    bool failed = false;
};

namespace {

constexpr std::string_view kScheme = "tallyrook-memory";

// The files in memory that exist, by number. A GFile may be used on any thread.
struct Registry {
    std::mutex mutex;
    std::uint64_t last = 0;
    std::map<std::uint64_t, std::weak_ptr<MemoryFile::Bytes>> files;

    std::shared_ptr<MemoryFile::Bytes> find(std::uint64_t id) {
        std::lock_guard hold(mutex);
        auto it = files.find(id);
        return it == files.end() ? nullptr : it->second.lock();
    }
};

Registry& registry() {
    static auto* files = new Registry();
    return *files;
}

// The number and the target's URI of a URI of the scheme; number 0 (no file) when it is none.
std::pair<std::uint64_t, std::string> parse(std::string_view uri) {
    std::string_view rest = uri;
    if (!rest.starts_with(kScheme) || !rest.substr(kScheme.size()).starts_with(':')) return {0, ""};
    rest.remove_prefix(kScheme.size() + 1);
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (error != std::errc() || end == rest.data() + rest.size() || *end != ':') return {0, ""};
    return {id, std::string(end + 1, rest.data() + rest.size())};
}

}  // namespace

}  // namespace tallyrook

// The GObject types, named in GObject's way. The stream appends what it is given to its file's
// memory.
G_DECLARE_FINAL_TYPE(TallyrookMemoryOutput, tallyrook_memory_output, TALLYROOK, MEMORY_OUTPUT, GFileOutputStream)
struct _TallyrookMemoryOutput {
    GFileOutputStream parent_instance;
    std::shared_ptr<tallyrook::MemoryFile::Bytes>* bytes;
};
G_DEFINE_TYPE(TallyrookMemoryOutput, tallyrook_memory_output, G_TYPE_FILE_OUTPUT_STREAM)

static gssize tallyrook_memory_output_write(GOutputStream* stream, const void* buffer, gsize count, GCancellable*,
                                            GError** error) {
    auto& bytes = **TALLYROOK_MEMORY_OUTPUT(stream)->bytes;
    try {
        bytes.data.append(static_cast<const char*>(buffer), count);
    } catch (const std::bad_alloc&) {
        bytes.failed = true;
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE, "out of memory");
        return -1;
    }
    return static_cast<gssize>(count);
}

static gboolean tallyrook_memory_output_close(GOutputStream* stream, GCancellable*, GError**) {
    (*TALLYROOK_MEMORY_OUTPUT(stream)->bytes)->closed = true;
    return TRUE;
}

static void tallyrook_memory_output_finalize(GObject* object) {
    delete TALLYROOK_MEMORY_OUTPUT(object)->bytes;
    G_OBJECT_CLASS(tallyrook_memory_output_parent_class)->finalize(object);
}

static void tallyrook_memory_output_class_init(TallyrookMemoryOutputClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = tallyrook_memory_output_finalize;
    G_OUTPUT_STREAM_CLASS(klass)->write_fn = tallyrook_memory_output_write;
    G_OUTPUT_STREAM_CLASS(klass)->close_fn = tallyrook_memory_output_close;
}

static void tallyrook_memory_output_init(TallyrookMemoryOutput* self) {
    self->bytes = new std::shared_ptr<tallyrook::MemoryFile::Bytes>();
}

// A file of the scheme, known by its URI. It is no local file, and it names the target as its URI.
G_DECLARE_FINAL_TYPE(TallyrookMemoryGFile, tallyrook_memory_gfile, TALLYROOK, MEMORY_GFILE, GObject)
struct _TallyrookMemoryGFile {
    GObject parent_instance;
    gchar* uri;
    std::uint64_t id;
    gchar* target_uri;
};
static void tallyrook_memory_gfile_file_init(GFileIface* iface);
G_DEFINE_TYPE_WITH_CODE(TallyrookMemoryGFile, tallyrook_memory_gfile, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_FILE, tallyrook_memory_gfile_file_init))

static GFile* tallyrook_memory_gfile_new(const char* uri) {
    auto* file = TALLYROOK_MEMORY_GFILE(g_object_new(tallyrook_memory_gfile_get_type(), nullptr));
    auto [id, target_uri] = tallyrook::parse(uri);
    file->uri = g_strdup(uri);
    file->id = id;
    file->target_uri = g_strdup(target_uri.c_str());
    return G_FILE(file);
}

static void tallyrook_memory_gfile_finalize(GObject* object) {
    auto* file = TALLYROOK_MEMORY_GFILE(object);
    g_free(file->uri);
    g_free(file->target_uri);
    G_OBJECT_CLASS(tallyrook_memory_gfile_parent_class)->finalize(object);
}

static void tallyrook_memory_gfile_class_init(TallyrookMemoryGFileClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = tallyrook_memory_gfile_finalize;
}

static void tallyrook_memory_gfile_init(TallyrookMemoryGFile*) {}

static void tallyrook_memory_gfile_file_init(GFileIface* iface) {
    iface->dup = [](GFile* file) { return tallyrook_memory_gfile_new(TALLYROOK_MEMORY_GFILE(file)->uri); };
    iface->hash = [](GFile* file) { return g_str_hash(TALLYROOK_MEMORY_GFILE(file)->uri); };
    iface->equal = [](GFile* a, GFile* b) -> gboolean {
        return g_str_equal(TALLYROOK_MEMORY_GFILE(a)->uri, TALLYROOK_MEMORY_GFILE(b)->uri);
    };
    iface->is_native = [](GFile*) -> gboolean { return FALSE; };
    iface->has_uri_scheme = [](GFile*, const char* scheme) -> gboolean {
        return std::string_view(scheme) == tallyrook::kScheme;
    };
    iface->get_uri_scheme = [](GFile*) { return g_strndup(tallyrook::kScheme.data(), tallyrook::kScheme.size()); };
    iface->get_basename = [](GFile* file) -> char* {
        gchar* path = g_filename_from_uri(TALLYROOK_MEMORY_GFILE(file)->target_uri, nullptr, nullptr);
        if (path == nullptr) return nullptr;
        gchar* name = g_path_get_basename(path);
        g_free(path);
        return name;
    };
    iface->get_path = [](GFile*) -> char* { return nullptr; };
    // What GTK notes among the recently used files is the file the memory stands in for.
    iface->get_uri = [](GFile* file) { return g_strdup(TALLYROOK_MEMORY_GFILE(file)->target_uri); };
    iface->get_parse_name = [](GFile* file) { return g_strdup(TALLYROOK_MEMORY_GFILE(file)->uri); };
    iface->get_parent = [](GFile*) -> GFile* { return nullptr; };
    iface->prefix_matches = [](GFile*, GFile*) -> gboolean { return FALSE; };
    iface->get_relative_path = [](GFile*, GFile*) -> char* { return nullptr; };
    iface->resolve_relative_path = [](GFile*, const char*) { return tallyrook_memory_gfile_new(""); };
    iface->get_child_for_display_name = [](GFile*, const char*, GError** error) -> GFile* {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "a file in memory holds no files");
        return nullptr;
    };
    iface->replace = [](GFile* file, const char*, gboolean, GFileCreateFlags, GCancellable*,
                        GError** error) -> GFileOutputStream* {
        auto bytes = tallyrook::registry().find(TALLYROOK_MEMORY_GFILE(file)->id);
        if (!bytes) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the file in memory is gone");
            return nullptr;
        }
        *bytes = {};
        auto* stream = TALLYROOK_MEMORY_OUTPUT(g_object_new(tallyrook_memory_output_get_type(), nullptr));
        *stream->bytes = std::move(bytes);
        return G_FILE_OUTPUT_STREAM(stream);
    };
}

namespace tallyrook {

namespace {

GFile* lookup(GVfs*, const char* identifier, gpointer) { return tallyrook_memory_gfile_new(identifier); }

}  // namespace

std::unique_ptr<MemoryFile> MemoryFile::create(const std::filesystem::path& target) {
    static const bool registered = g_vfs_register_uri_scheme(g_vfs_get_default(), std::string(kScheme).c_str(), &lookup,
                                                             nullptr, nullptr, &lookup, nullptr, nullptr);
    if (!registered) return nullptr;
    gchar* target_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (target_uri == nullptr) return nullptr;
    auto bytes = std::make_shared<Bytes>();
    std::uint64_t id;
    {
        std::lock_guard hold(registry().mutex);
        id = ++registry().last;
        registry().files.emplace(id, bytes);
    }
    std::string uri = std::string(kScheme) + ":" + std::to_string(id) + ":" + take_string(target_uri);
    return std::unique_ptr<MemoryFile>(new MemoryFile(id, std::move(uri), std::move(bytes)));
}

MemoryFile::MemoryFile(std::uint64_t id, std::string uri, std::shared_ptr<Bytes> bytes)
    : id_(id), uri_(std::move(uri)), bytes_(std::move(bytes)) {}

MemoryFile::~MemoryFile() {
    std::lock_guard hold(registry().mutex);
    registry().files.erase(id_);
}

std::optional<std::string> MemoryFile::take() {
    if (!bytes_->closed || bytes_->failed) return std::nullopt;
    return std::exchange(bytes_->data, {});
}

}  // namespace tallyrook
