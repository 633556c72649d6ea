//! Times html5ever parsing each file into an RcDom, the tree's whole lifetime (parse, build,
//! drop), and measures the heap the finished tree holds, as torv_bench does for the C++
//! libraries: glibc's malloc in the same steady state, mallinfo2 before and after the build, the
//! thread's CPU time, the fastest of the repetitions.
//!
//!     torv-bench-html5ever [--repetitions N] [--min-time SECONDS] FILE...
//!
//! Prints one line per file: "result", library, file name, MB/s (10^6 bytes of input per second) and heap
//! bytes per input byte, separated by tabs.

use html5ever::parse_document;
use html5ever::tendril::TendrilSink;
use markup5ever_rcdom::RcDom;
use std::os::raw::c_int;
use std::path::Path;

// glibc's, declared here so that the program needs no crate beyond the two it measures. Rust's
// default allocator is glibc's malloc, so mallinfo2 sees every node.
#[repr(C)]
struct MallInfo2 {
    arena: usize,
    ordblks: usize,
    smblks: usize,
    hblks: usize,
    hblkhd: usize,
    usmblks: usize,
    fsmblks: usize,
    uordblks: usize,
    fordblks: usize,
    keepcost: usize,
}

#[repr(C)]
struct Timespec {
    seconds: i64,
    nanoseconds: i64,
}

extern "C" {
    fn mallinfo2() -> MallInfo2;
    fn mallopt(parameter: c_int, value: c_int) -> c_int;
    fn clock_gettime(clock: c_int, time: *mut Timespec) -> c_int;
}

const M_TRIM_THRESHOLD: c_int = -1;
const M_MMAP_THRESHOLD: c_int = -3;
const CLOCK_THREAD_CPUTIME_ID: c_int = 3;

fn heap_in_use() -> usize {
    let info = unsafe { mallinfo2() };
    info.uordblks + info.hblkhd
}

// The steady state of bench/heap.cpp's keepFreedMemory: freed memory stays with malloc and blocks
// below 32 MiB come from its heap, so that no run pays for the previous one's trimming.
fn keep_freed_memory() {
    unsafe {
        mallopt(M_TRIM_THRESHOLD, -1);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
    }
}

fn cpu_seconds() -> f64 {
    let mut now = Timespec { seconds: 0, nanoseconds: 0 };
    unsafe { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mut now) };
    now.seconds as f64 + now.nanoseconds as f64 * 1e-9
}

fn parse(bytes: &[u8]) -> RcDom {
    parse_document(RcDom::default(), Default::default()).from_utf8().one(bytes)
}

struct Options {
    repetitions: usize,
    min_seconds: f64,
    files: Vec<String>,
}

fn options() -> Result<Options, String> {
    let mut options = Options { repetitions: 7, min_seconds: 0.2, files: Vec::new() };
    let mut arguments = std::env::args().skip(1);
    while let Some(argument) = arguments.next() {
        let mut value = |name: &str| arguments.next().ok_or(format!("{name} needs a value"));
        match argument.as_str() {
            "--repetitions" => {
                options.repetitions = value("--repetitions")?.parse().map_err(|e| format!("{e}"))?
            }
            "--min-time" => {
                options.min_seconds = value("--min-time")?.parse().map_err(|e| format!("{e}"))?
            }
            _ if argument.starts_with("--") => return Err(format!("unknown option {argument}")),
            _ => options.files.push(argument),
        }
    }
    Ok(options)
}

// Seconds per parse of the fastest repetition, each repetition as many parses as fill its time.
fn fastest_parse(bytes: &[u8], options: &Options) -> f64 {
    let mut fastest = f64::INFINITY;
    for _ in 0..options.repetitions.max(1) {
        let start = cpu_seconds();
        let mut parses = 0u32;
        let mut elapsed;
        loop {
            drop(parse(bytes)); // allocating and freeing the tree is not optimised away
            parses += 1;
            elapsed = cpu_seconds() - start;
            if elapsed >= options.min_seconds {
                break;
            }
        }
        fastest = fastest.min(elapsed / f64::from(parses));
    }
    fastest
}

fn main() {
    let options = match options() {
        Ok(options) => options,
        Err(message) => {
            eprintln!("{message}");
            std::process::exit(2);
        }
    };
    keep_freed_memory();
    for path in &options.files {
        let bytes = match std::fs::read(path) {
            Ok(bytes) => bytes,
            Err(error) => {
                eprintln!("{path}: {error}");
                continue;
            }
        };
        let name = Path::new(path).file_name().map_or(path.clone(), |n| n.to_string_lossy().into());
        // Untimed: warms the caches and measures what the finished tree holds.
        let before = heap_in_use();
        let dom = parse(&bytes);
        let held = heap_in_use().saturating_sub(before);
        drop(dom);
        let seconds = fastest_parse(&bytes, &options);
        let size = bytes.len() as f64;
        println!("result\thtml5ever\t{name}\t{:.1}\t{:.2}", size / seconds / 1e6, held as f64 / size);
    }
}
