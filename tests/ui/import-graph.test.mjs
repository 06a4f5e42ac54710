// node:test for the import-cycle finder the lint run uses.
import { test } from "node:test";
import assert from "node:assert/strict";
import { findCycles } from "./import-graph.mjs";

const graph = (edges) => new Map(Object.entries(edges));

test("the cycle finder reports each cycle along its modules, and none in a graph that only goes down", () => {
  for (const [name, edges, cycles] of [
    ["diamond", { main: ["a", "b"], a: ["c"], b: ["c"], c: [] }, []],
    ["two modules importing each other", { main: ["a"], a: ["b"], b: ["a"] }, [["a", "b", "a"]]],
    ["three around, reached from below", { main: ["b"], a: ["b"], b: ["c"], c: ["a"] }, [["a", "b", "c", "a"]]],
    ["a module importing itself", { a: ["a"] }, [["a", "a"]]],
  ]) assert.deepEqual(findCycles(graph(edges)), cycles, name);
});
