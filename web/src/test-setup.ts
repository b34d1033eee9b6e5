// Set up before every unit test file. A waitFor of Testing Library gives up after 1 s by default:
// on a loaded machine a render in jsdom can take longer than that, and a right page would fail.
// A wait still ends as soon as what it waits for is there.
import { configure } from "@testing-library/react";

/** How long a test waits for the page at the most (also for vi.waitFor, which has no default of its own to set). */
export const WAIT = { timeout: 30_000 };

configure({ asyncUtilTimeout: WAIT.timeout });
