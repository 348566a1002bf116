// Usage: node sessions.mjs ENGINE [--seed S] [--sessions N] [--protocol uci|xboard|both]
//                                 [--jobs J] [--slow F] [--verbose]
// Random sessions against fresh engine processes: lines sent in bursts while
// the engine searches, every reply checked for order, count and legality.
// Session i runs with seed S+i; under `both`, even seeds speak UCI and odd
// ones xboard, so `--seed S+i --sessions 1` replays session i alone.
// --slow scales every allowance (emulated builds; STRESS_SLOW does the same).
import os from 'node:os';
import { Session, random } from './session.mjs';
import { runUci } from './uci.mjs';
import { runXboard } from './xboard.mjs';

function parseArgs(argv) {
  const opts = {
    seed: null,
    sessions: 200,
    protocol: 'both',
    jobs: Math.min(4, Math.max(2, os.cpus().length)),
    slow: Number(process.env.STRESS_SLOW) || 1,
    verbose: false,
  };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--seed') opts.seed = Number(value());
    else if (a === '--sessions') opts.sessions = Number(value());
    else if (a === '--protocol') opts.protocol = value();
    else if (a === '--jobs') opts.jobs = Number(value());
    else if (a === '--slow') opts.slow = Number(value());
    else if (a === '--verbose') opts.verbose = true;
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else rest.push(a);
  }
  if (rest.length !== 1) usage('one ENGINE path expected');
  if (!['uci', 'xboard', 'both'].includes(opts.protocol)) usage(`unknown protocol ${opts.protocol}`);
  for (const key of ['sessions', 'jobs', 'slow']) {
    if (!(opts[key] > 0)) usage(`--${key} must be a positive number`);
  }
  if (opts.seed !== null && !Number.isInteger(opts.seed)) usage('--seed must be an integer');
  opts.seed ??= Date.now() % 1000000000;
  opts.engine = rest[0];
  return opts;
}

function usage(message) {
  console.error(`sessions: ${message}`);
  console.error(
    'usage: node sessions.mjs ENGINE [--seed S] [--sessions N] [--protocol uci|xboard|both] [--jobs J] [--slow F] [--verbose]',
  );
  process.exit(2);
}

function protocolOf(seed, protocol) {
  if (protocol !== 'both') return protocol;
  return seed % 2 === 0 ? 'uci' : 'xboard';
}

async function runSession(opts, seed) {
  const protocol = protocolOf(seed, opts.protocol);
  const r = random(seed);
  const args = protocol === 'xboard' && r.chance(0.25) ? ['-book'] : [];
  const s = new Session({ enginePath: opts.engine, args, slow: opts.slow });
  const started = Date.now();
  let kinds = [];
  try {
    kinds = await (protocol === 'uci' ? runUci(s, r) : runXboard(s, r));
  } catch (err) {
    s.fail(`driver error: ${err.stack}`);
    s.kill();
  }
  return {
    seed,
    protocol,
    args,
    kinds,
    failures: s.failures,
    ms: Date.now() - started,
    transcript: (full) => s.transcript(full),
  };
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const started = Date.now();
  console.log(
    `stress: ${opts.sessions} sessions (${opts.protocol}) from seed ${opts.seed}, ${opts.jobs} at a time, against ${opts.engine}`,
  );
  const seeds = Array.from({ length: opts.sessions }, (_, i) => opts.seed + i);
  const results = [];
  let next = 0;
  const worker = async () => {
    while (next < seeds.length) {
      const result = await runSession(opts, seeds[next++]);
      results.push(result);
      if (opts.verbose) {
        console.log(`--- seed ${result.seed} (${result.protocol} ${result.args.join(' ')}) ${result.ms} ms`);
        console.log(result.transcript(true));
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(opts.jobs, seeds.length) }, worker));

  results.sort((a, b) => a.seed - b.seed);
  const failed = results.filter((x) => x.failures.length > 0);
  const shown = opts.verbose ? 0 : 3; // the rest by seed only
  failed.forEach((x, i) => {
    console.log(`\nFAIL seed ${x.seed} (${x.protocol}${x.args.length ? ` ${x.args.join(' ')}` : ''}; ${x.kinds.join(', ') || 'plain'})`);
    for (const f of x.failures) console.log(`  ${f}`);
    console.log(`  replay: node tests/stress/sessions.mjs ENGINE --seed ${x.seed} --sessions 1 --protocol ${x.protocol} --verbose`);
    if (i < shown) console.log(`  exchange (ms since start, > sent, < received):\n${x.transcript(false)}`);
  });
  const slowest = results.reduce((a, b) => (b.ms > a.ms ? b : a), results[0]);
  const byKind = new Map();
  for (const x of results) {
    for (const k of [x.protocol, ...x.kinds]) {
      const e = byKind.get(k) ?? { runs: 0, failed: 0 };
      e.runs++;
      if (x.failures.length) e.failed++;
      byKind.set(k, e);
    }
  }
  console.log(
    `\nstress: ${results.length - failed.length}/${results.length} sessions passed in ` +
      `${((Date.now() - started) / 1000).toFixed(1)} s (slowest: seed ${slowest.seed}, ${slowest.ms} ms)`,
  );
  console.log(`  ${[...byKind].map(([k, e]) => `${k}: ${e.runs}${e.failed ? ` (${e.failed} failed)` : ''}`).join('; ')}`);
  if (failed.length) console.log(`  failed seeds: ${failed.map((x) => x.seed).join(' ')}`);
  finished = true;
  process.exit(failed.length ? 1 : 0);
}

// A promise nobody settles lets Node end with status 0, as if all passed.
let finished = false;
process.on('exit', (code) => {
  if (!finished && code === 0) {
    console.log('stress: the driver stopped before its sessions ended');
    process.exitCode = 1;
  }
});
main();
