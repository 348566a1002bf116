// The engine as a child process, spoken to one line at a time.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export const REPLY_TIMEOUT_MS = 30000;

// Raised when a check fails; `fatal` ones end the session, since the game the
// script follows no longer matches the engine's.
export class Failure extends Error {
  constructor(message, { fatal = false } = {}) {
    super(message);
    this.fatal = fatal;
  }
}

export class EngineProcess {
  constructor(path, args) {
    this.child = spawn(path, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];
    this.lineNumber = 0; // of the last line taken
    this.lastCommand = '(none)';
    this.lastSentAt = 0; // Date.now() when it was written
    this.log = []; // the exchange, for STRICT_VERBOSE
    this.started = Date.now();
    this.stderr = '';
    this.exit = null;
    this.wake = null;
    this.spawnError = null;
    this.child.on('error', (err) => {
      this.spawnError = err;
      this.exit = { code: null, signal: null };
      this.notify();
    });
    this.child.stderr.on('data', (d) => {
      this.stderr += d;
    });
    // Writing to a process that has died must not bring the script down.
    this.child.stdin.on('error', () => {});
    const rl = createInterface({ input: this.child.stdout, crlfDelay: Infinity });
    rl.on('line', (line) => {
      const at = Date.now();
      this.lines.push({ text: line, at });
      this.logLine(at, `< ${line}`);
      this.notify();
    });
    this.closed = new Promise((resolve) => {
      rl.on('close', resolve);
    });
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve();
      });
    });
    this.outputDone = false;
    this.closed.then(() => {
      this.outputDone = true;
      this.notify();
    });
  }

  notify() {
    if (this.wake) {
      const w = this.wake;
      this.wake = null;
      w();
    }
  }

  send(command) {
    this.lastCommand = command;
    this.lastSentAt = Date.now();
    this.logLine(this.lastSentAt, `> ${command}`);
    if (this.exit === null) this.child.stdin.write(`${command}\n`);
  }

  // With the milliseconds since the start, to see where a move's time went.
  logLine(at, text) {
    this.log.push(`${String(at - this.started).padStart(6)} ${text}`);
  }

  stderrTail() {
    const text = this.stderr.trim();
    return text ? `, stderr: ...${text.slice(-300)}` : '';
  }

  hasUnread() {
    return this.lines.length > 0;
  }

  // The next output line, as { text, number, at }, if it comes before
  // `deadline` (`at` and `deadline` are Date.now() times).
  async next(waitingFor, deadline) {
    while (this.lines.length === 0) {
      if (this.outputDone) {
        // stdout can close before the exit status is in.
        let timer;
        await Promise.race([this.exited, new Promise((r) => (timer = setTimeout(r, 2000)))]);
        clearTimeout(timer);
        const how = this.spawnError
          ? `could not be started (${this.spawnError.message})`
          : `ended (status ${this.exit?.code}, signal ${this.exit?.signal}${this.stderrTail()})`;
        throw new Failure(`engine ${how} while waiting for ${waitingFor} after "${this.lastCommand}"`, {
          fatal: true,
        });
      }
      const left = deadline - Date.now();
      if (left <= 0) {
        throw new Failure(`no ${waitingFor} within ${REPLY_TIMEOUT_MS / 1000} s of "${this.lastCommand}"`, {
          fatal: true,
        });
      }
      await new Promise((resolve) => {
        const t = setTimeout(resolve, left);
        this.wake = () => {
          clearTimeout(t);
          resolve();
        };
      });
    }
    this.lineNumber++;
    return { ...this.lines.shift(), number: this.lineNumber };
  }

  // The lines still unread once the process has ended, and its exit.
  async finish(timeoutMs = 10000) {
    let timer;
    const timeout = new Promise((resolve) => {
      timer = setTimeout(resolve, timeoutMs, 'timeout');
    });
    const done = await Promise.race([this.exited.then(() => this.closed), timeout]);
    clearTimeout(timer);
    if (done === 'timeout') {
      this.child.kill('SIGKILL');
      await this.exited;
      return { rest: this.drain(), exit: null };
    }
    return { rest: this.drain(), exit: this.exit };
  }

  drain() {
    const rest = this.lines.map((line, i) => ({ ...line, number: this.lineNumber + 1 + i }));
    this.lineNumber += this.lines.length;
    this.lines = [];
    return rest;
  }

  kill() {
    if (this.exit === null) this.child.kill('SIGKILL');
  }
}
