// Starts a program through its menu entry the way the desktop's launcher does (GLib's
// GDesktopAppInfo: the entry is read, its Exec line unquoted and its field codes expanded), prints
// the started process's id and waits for it.
//   launch-entry <file.desktop>     exit code: the program's, or 1 when the entry does not start
#include <gio/gdesktopappinfo.h>
#include <stdio.h>
#include <sys/wait.h>

static void started(GDesktopAppInfo* info, GPid pid, gpointer data) {
    (void)info;
    *(GPid*)data = pid;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(argv[1]);
    if (!info) {
        fprintf(stderr, "launch-entry: unable to load application information from %s\n", argv[1]);
        return 1;
    }
    GPid pid = 0;
    GError* error = NULL;
    if (!g_desktop_app_info_launch_uris_as_manager(info, NULL, NULL, G_SPAWN_DO_NOT_REAP_CHILD, NULL, NULL, started,
                                                   &pid, &error)) {
        fprintf(stderr, "launch-entry: %s\n", error->message);
        return 1;
    }
    printf("%d\n", (int)pid);
    fflush(stdout);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
