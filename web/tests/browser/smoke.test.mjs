import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openSession } from "./harness.mjs";

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session?.close();
});

test("the test host serves the embedded page and answers commands", async () => {
  const page = await session.newPage("/");
  await page.waitForSelector("#root > *");
  assert.match(await page.title(), /Tallyrook/);
  const answer = await page.evaluate(async () => {
    const res = await fetch("/invoke/initialize_database", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: "{}",
    });
    return { status: res.status, body: await res.json() };
  });
  assert.deepEqual(answer, { status: 200, body: null });
});
