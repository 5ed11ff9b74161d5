// Import circles among our own modules: each module's static imports and re-exports of relative
// paths (type-only ones too, since they tie the modules together just as much), resolved the way
// the bundler does, and every circle found in that graph. Test files are left out: nothing
// imports them.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

const kSourceFile = /\.tsx?$/;
const kSkipped = /\.test\.tsx?$|\.d\.ts$/;

// `import … from './x'`, `import './x'`, `export … from './x'`, over several lines if need be.
// The clause allows only names, braces, commas, `*`, `type` and `as`, so a quoted path further
// down in code that merely starts with `export` is never taken for one.
const kImportStatement = /^[ \t]*(?:import|export)\s+(?:type\s+)?(?:[\w$*\s{},]*?\s*from\s*)?(['"])(\.{1,2}\/[^'"]*|\.{1,2})\1/gm;

export function relativeImports(source) {
  const specifiers = [];
  for (const match of source.matchAll(kImportStatement)) specifiers.push(match[2]);
  return specifiers;
}

function resolveModule(fromFile, specifier, files) {
  const base = resolve(dirname(fromFile), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (files.has(candidate)) return candidate;
  }
  return null;
}

function sourceFiles(root) {
  const found = [];
  for (const entry of readdirSync(root, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && kSourceFile.test(entry.name) && !kSkipped.test(entry.name)) found.push(join(entry.parentPath, entry.name));
  }
  return found.sort();
}

// Module → the modules it imports, for modules given as a map of absolute path → source text.
export function importGraph(sources) {
  const files = new Set(sources.keys());
  const graph = new Map();
  for (const [file, source] of sources) {
    const targets = new Set();
    for (const specifier of relativeImports(source)) {
      const target = resolveModule(file, specifier, files);
      if (target !== null) targets.add(target);
    }
    graph.set(file, [...targets].sort());
  }
  return graph;
}

export function readSources(root) {
  return new Map(sourceFiles(root).map((file) => [file, readFileSync(file, 'utf8')]));
}

// One circle per strongly connected group of modules (Tarjan's algorithm), written as the path
// that leads from its first module back to it, e.g. ['a.ts', 'b.ts', 'a.ts'].
export function importCycles(graph) {
  const index = new Map();
  const lowLink = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  let next = 0;

  const visit = (node) => {
    index.set(node, next);
    lowLink.set(node, next);
    next += 1;
    stack.push(node);
    onStack.add(node);
    for (const target of graph.get(node) ?? []) {
      if (!index.has(target)) {
        visit(target);
        lowLink.set(node, Math.min(lowLink.get(node), lowLink.get(target)));
      } else if (onStack.has(target)) {
        lowLink.set(node, Math.min(lowLink.get(node), index.get(target)));
      }
    }
    if (lowLink.get(node) !== index.get(node)) return;
    const group = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      group.push(member);
    } while (member !== node);
    const selfImport = (graph.get(node) ?? []).includes(node);
    if (group.length > 1 || selfImport) groups.push(new Set(group));
  };

  for (const node of [...graph.keys()].sort()) if (!index.has(node)) visit(node);
  return groups.map((group) => circleWithin(graph, group));
}

// A shortest way from the group's first module back to itself, staying inside the group.
function circleWithin(graph, group) {
  const start = [...group].sort()[0];
  const cameFrom = new Map();
  const queue = [start];
  while (queue.length > 0) {
    const node = queue.shift();
    for (const target of graph.get(node) ?? []) {
      if (!group.has(target)) continue;
      if (target === start) {
        const path = [start];
        for (let step = node; step !== start; step = cameFrom.get(step)) path.splice(1, 0, step);
        return [...path, start];
      }
      if (!cameFrom.has(target)) {
        cameFrom.set(target, node);
        queue.push(target);
      }
    }
  }
  return [start, start];
}

export function describeCycles(root, cycles) {
  return cycles.map((cycle) => cycle.map((file) => relative(root, file)).join(' → '));
}
