// Times parse5 building its default tree of each file (parse5.parse of the file's text, decoded
// from its bytes inside the timing, as html5ever and gumbo take bytes), the tree released to the
// garbage collector, and measures the V8 heap the finished tree holds: heapUsed after a full
// collection with the tree alive, less heapUsed after one before the parse (hence
// --expose-gc). CPU time of the main thread, as Google Benchmark times the C++ libraries (V8's
// collector threads spend about as much again on other cores), the fastest of the repetitions,
// each repetition as many parses as fill its minimum time.
//
//   node --expose-gc parse5_bench.mjs [--repetitions N] [--min-time SECONDS] FILE...
//
// Prints one line per file: "result", library, file name, MB/s (10^6 bytes of input per second)
// and heap bytes per input byte, separated by tabs.
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { parse } from "parse5";

function options(argv) {
  const result = { repetitions: 7, minSeconds: 0.2, files: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--repetitions") result.repetitions = Number(argv[++i]);
    else if (argv[i] === "--min-time") result.minSeconds = Number(argv[++i]);
    else if (argv[i].startsWith("--")) throw new Error(`unknown option ${argv[i]}`);
    else result.files.push(argv[i]);
  }
  return result;
}

// Node 20 has no clock of one thread's CPU time; the scheduler's count of the main thread's
// nanoseconds on a CPU is one.
const mainThreadStat = `/proc/self/task/${process.pid}/schedstat`;
function cpuSeconds() {
  return Number(readFileSync(mainThreadStat, "latin1").split(" ")[0]) / 1e9;
}

function treeOf(bytes) {
  return parse(bytes.toString("utf8"));
}

function heapHeldByTree(bytes) {
  globalThis.gc();
  const before = process.memoryUsage().heapUsed;
  const tree = treeOf(bytes);
  globalThis.gc();
  const held = process.memoryUsage().heapUsed - before;
  return tree === null ? 0 : held; // the comparison keeps the tree alive until after the count
}

function fastestParse(bytes, { repetitions, minSeconds }) {
  let fastest = Infinity;
  for (let r = 0; r < Math.max(1, repetitions); ++r) {
    const start = cpuSeconds();
    let parses = 0;
    let elapsed;
    do {
      treeOf(bytes);
      ++parses;
      elapsed = cpuSeconds() - start;
    } while (elapsed < minSeconds);
    fastest = Math.min(fastest, elapsed / parses);
  }
  return fastest;
}

const settings = options(process.argv.slice(2));
if (typeof globalThis.gc !== "function") {
  console.error("run with node --expose-gc");
  process.exit(2);
}
for (const path of settings.files) {
  const bytes = readFileSync(path);
  const held = heapHeldByTree(bytes); // also the untimed warm-up
  const seconds = fastestParse(bytes, settings);
  const megabytesPerSecond = (bytes.length / seconds / 1e6).toFixed(1);
  console.log(["result", "parse5", basename(path), megabytesPerSecond, (held / bytes.length).toFixed(2)].join("\t"));
}
