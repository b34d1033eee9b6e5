/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The update site's base address; empty or unset switches update checks off. */
  readonly VITE_UPDATE_SITE_BASE_URL?: string;
}
