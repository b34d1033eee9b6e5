// The start-up commands: the data folder, then the configuration.

import type { AppConfig } from "../domain/config";
import { invoke } from "../platform/platform";

export const initializeDatabase = (): Promise<null> => invoke("initialize_database", {});
export const getAppConfig = (): Promise<AppConfig> => invoke("get_app_config", {});
