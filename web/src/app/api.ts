// The start-up commands and the configuration.

import type { AgeDivision, AppConfig } from "../domain/config";
import { invoke } from "./platform";

export const initializeDatabase = (): Promise<null> => invoke("initialize_database", {});
export const getAppConfig = (): Promise<AppConfig> => invoke("get_app_config", {});
export const saveAgeDivisions = (divisions: AgeDivision[]): Promise<AgeDivision[]> =>
  invoke("save_age_divisions", { divisions });
