// One streaming rewrite of a file with a node rewriter, for bench/rewrite_bench.py, which times
// the process: the file is read in 64 KiB pieces, each handed to the rewriter as it is read, and
// the rewritten page goes to standard output as the rewriter hands it over.
//
//   node rewrite.mjs LIBRARY TASK FILE
//
// LIBRARY: html-rewriter-wasm or parse5-html-rewriting-stream. TASK: attribute (rel="noopener"
// set on every a[href], added or replacing the one there), remove (every script element with
// its content) or pass (no handler: the page passes through).
import { closeSync, createReadStream, createWriteStream, openSync, readSync, writeSync } from "node:fs";
import { pipeline } from "node:stream/promises";

const PIECE_BYTES = 64 * 1024;
const TASKS = ["attribute", "remove", "pass"];

// Gathers the rewriter's output, which comes in many small chunks around each changed tag, into
// 64 KiB blocks, so that the process makes one write call per block as parse5's stream does.
class BlockWriter {
  constructor() {
    this.block = new Uint8Array(PIECE_BYTES);
    this.used = 0;
  }
  write(chunk) {
    if (this.used + chunk.length > this.block.length) this.flush();
    if (chunk.length >= this.block.length) {
      writeSync(1, chunk);
    } else {
      this.block.set(chunk, this.used);
      this.used += chunk.length;
    }
  }
  flush() {
    if (this.used > 0) writeSync(1, this.block, 0, this.used);
    this.used = 0;
  }
}

// Each library is loaded only when it runs, so that a process holds no other's memory.
async function withHtmlRewriterWasm(task, path) {
  const { HTMLRewriter } = await import("html-rewriter-wasm");
  const output = new BlockWriter();
  const rewriter = new HTMLRewriter((chunk) => output.write(chunk));
  if (task === "attribute") {
    rewriter.on("a[href]", { element: (element) => void element.setAttribute("rel", "noopener") });
  } else if (task === "remove") {
    rewriter.on("script", { element: (element) => void element.remove() });
  }
  const input = openSync(path, "r");
  const piece = new Uint8Array(PIECE_BYTES);
  try {
    for (let got; (got = readSync(input, piece, 0, PIECE_BYTES, null)) > 0; ) {
      await rewriter.write(piece.subarray(0, got)); // copied into the rewriter's memory
    }
    await rewriter.end();
    output.flush();
  } finally {
    rewriter.free();
    closeSync(input);
  }
}

function setRel(startTag) {
  const rel = startTag.attrs.find((attribute) => attribute.name === "rel");
  if (rel) rel.value = "noopener";
  else startTag.attrs.push({ name: "rel", value: "noopener" });
}

// Tokens the task leaves alone go out as their raw source, so only what it changes is written anew.
function parse5Handlers(task, rewriter) {
  if (task === "attribute") {
    rewriter.on("startTag", (startTag, raw) => {
      if (startTag.tagName === "a" && startTag.attrs.some((attribute) => attribute.name === "href")) {
        setRel(startTag);
        rewriter.emitStartTag(startTag);
      } else {
        rewriter.emitRaw(raw);
      }
    });
  } else if (task === "remove") {
    let inScript = false;
    rewriter.on("startTag", (startTag, raw) => {
      if (startTag.tagName === "script") inScript = true;
      else rewriter.emitRaw(raw);
    });
    rewriter.on("text", (_, raw) => {
      if (!inScript) rewriter.emitRaw(raw);
    });
    rewriter.on("endTag", (endTag, raw) => {
      if (endTag.tagName === "script" && inScript) inScript = false;
      else rewriter.emitRaw(raw);
    });
  }
}

async function withParse5(task, path) {
  const { RewritingStream } = await import("parse5-html-rewriting-stream");
  const rewriter = new RewritingStream();
  parse5Handlers(task, rewriter);
  await pipeline(
    createReadStream(path, { highWaterMark: PIECE_BYTES, encoding: "utf8" }),
    rewriter,
    createWriteStream("", { fd: 1, autoClose: false }),
  );
}

const [library, task, path] = process.argv.slice(2);
const libraries = { "html-rewriter-wasm": withHtmlRewriterWasm, "parse5-html-rewriting-stream": withParse5 };
if (!libraries[library] || !TASKS.includes(task) || !path) {
  console.error(`usage: node rewrite.mjs ${Object.keys(libraries).join("|")} ${TASKS.join("|")} FILE`);
  process.exit(2);
}
await libraries[library](task, path);
