// The update commands: the native side judges a manifest and installs a downloaded program.

import type { UpdateInfo } from "../platform/commands";
import { invoke } from "../platform/platform";

export const checkUpdate = (manifest: string): Promise<UpdateInfo | null> => invoke("check_update", { manifest });
/** Sends the program file's bytes as the raw body; on success the program ends and starts anew. */
export const installUpdate = (bytes: Uint8Array): Promise<null> => invoke("install_update", bytes);
