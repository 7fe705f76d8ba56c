// The stage page of one window: one Ruffle player per movie control, placed at the control's
// rectangle. The program and the page talk through the web channel object "stage" only: its
// signals (place, load, unload, remove, focus, type, query, warm) are the program's orders,
// carried out by window.lancadorStage; its slots (ready, entered, command, failed, shown,
// answered, warmed) are the page's reports.
"use strict";

// The page's steps are marked on its performance timeline ("lancador: ..."), where the
// benchmarks read how long each took; the marks cost nothing a user would notice.
performance.mark("lancador: script");

window.RufflePlayer = window.RufflePlayer || {};
// The rules every player of the page keeps, those of the window's movies (whose load options,
// playerLoadOptions in the program, add the rest and leave these to the page) and those a page
// made ahead plays out of sight (see warm()): written here only. A load option of the same name
// takes the place of one of these for its player.
window.RufflePlayer.config = {
    // Never go looking for other content on the page, never phone home.
    polyfills: false,
    preferredRenderer: "canvas",
    splashScreen: false,
    unmuteOverlay: "hidden",
    openUrlMode: "deny",
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    logLevel: "error",
};

(function () {
    // Ruffle's own panels never show: a failed load is reported to the program, which then holds
    // no movie and shows nothing; notices and download or play overlays have no place here.
    const HIDDEN_PANELS =
        "#panic, #message-overlay, .modal, #splash-screen, #play-button, #unmute-overlay " +
        "{ display: none !important; }";

    // id -> { id, element, api, url, rect, visible, playing, failed, still, silent, shown,
    //        pausedAtRest }
    const players = new Map();
    let bridge = null;
    let enteredId = null;

    // The page has one audio output, shared by all its players: each player's engine asks for an
    // audio context of its own, and gets a voice of the page's one context instead, with a gain
    // node of its own as its destination. A player that suspends or closes its voice (a hidden or
    // removed player) only takes its gain node off the output; its sound stops and its buffers
    // wait, as in a suspended context of its own. The browser opens only so many audio outputs
    // for the whole program, and a page made ahead for the next window must not take those of
    // the windows on the screen: a page holds at most one, and only while one of its movies can
    // sound. While none can (their tags say so), the output is stopped, so nothing mixes and
    // plays silence, and a page whose players have only started holds none.
    const NativeAudioContext = window.AudioContext;
    let output = null; // the page's one audio context, made with the first voice
    let audible = false;

    function voice(options) {
        if (!output) {
            output = options === undefined ? new NativeAudioContext() : new NativeAudioContext(options);
            if (!audible) {
                output.suspend();
            }
        }
        const shared = output;
        const gain = shared.createGain();
        let state = "running";
        let onstatechange = null;
        const listeners = new Set();
        const changeState = (next) => {
            if (state === "closed" || state === next) {
                return;
            }
            state = next;
            if (state === "running") {
                gain.connect(shared.destination);
            } else {
                gain.disconnect();
            }
            const event = new Event("statechange");
            if (onstatechange) {
                onstatechange.call(own, event);
            }
            for (const listener of listeners) {
                listener.call(own, event);
            }
        };
        gain.connect(shared.destination);
        const own = {
            destination: gain,
            get state() {
                return state;
            },
            resume() {
                changeState("running");
                return Promise.resolve();
            },
            suspend() {
                changeState("suspended");
                return Promise.resolve();
            },
            close() {
                changeState("closed");
                return Promise.resolve();
            },
            get onstatechange() {
                return onstatechange;
            },
            set onstatechange(handler) {
                onstatechange = handler;
            },
            addEventListener(type, listener) {
                if (type === "statechange") {
                    listeners.add(listener);
                } else {
                    shared.addEventListener(type, listener);
                }
            },
            removeEventListener(type, listener) {
                if (type === "statechange") {
                    listeners.delete(listener);
                } else {
                    shared.removeEventListener(type, listener);
                }
            },
        };
        // Everything else (buffers, sources, the clock, the sample rate) is the page's context's.
        return new Proxy(shared, {
            get(target, name) {
                if (Object.prototype.hasOwnProperty.call(own, name)) {
                    return own[name];
                }
                const value = Reflect.get(target, name, target);
                return typeof value === "function" ? value.bind(target) : value;
            },
            set(target, name, value) {
                if (Object.prototype.hasOwnProperty.call(own, name)) {
                    own[name] = value;
                    return true;
                }
                return Reflect.set(target, name, value, target);
            },
        });
    }
    if (NativeAudioContext) {
        // Called with new by the player's engine; what a constructor returns is what new gives.
        window.AudioContext = function AudioContext(options) {
            return voice(options);
        };
        window.AudioContext.prototype = NativeAudioContext.prototype;
    }

    // Starts the page's output while one of its movies can sound, and stops it otherwise.
    function hearIfNeeded() {
        audible = [...players.values()].some((player) => player.url !== "" && !player.silent);
        if (!output) {
            return;
        }
        if (audible && output.state === "suspended") {
            output.resume();
        } else if (!audible && output.state === "running") {
            output.suspend();
        }
    }

    // A page whose movies all stand still rests while no one touches it: its players are paused
    // (they run no frames and their sound output stops; a still movie makes no sound) and their
    // animation frames, where they would draw, come twice a second instead of with every frame of
    // the screen, since the picture does not change. The mouse or the keyboard on the page, or a
    // movie being loaded, wakes it at once, before the player sees the event; it rests again a
    // second after.
    const RESTING_FRAME_MS = 500;
    const AWAKE_AFTER_TOUCH_MS = 1000;
    // A paused player draws nothing, and a player shown a moment ago may still have a picture
    // to put on the screen (see afterFirstFrame): the players are paused only after some resting
    // frames have come.
    const PAUSE_AFTER_RESTING_MS = 3 * RESTING_FRAME_MS;
    const nativeFrame = window.requestAnimationFrame.bind(window);
    const nativeCancelFrame = window.cancelAnimationFrame.bind(window);
    const held = new Map(); // held frame's id -> { callback, timer, nativeId }
    let nextFrameId = 1;
    let touchedAt = 0;
    let restTimer = 0;

    function resting() {
        if (players.size === 0 || performance.now() - touchedAt < AWAKE_AFTER_TOUCH_MS) {
            return false;
        }
        for (const player of players.values()) {
            if (player.element && !(player.still && (player.shown || player.failed))) {
                return false;
            }
        }
        return true;
    }

    // Hands a held frame to the browser, for its next frame of the screen.
    function release(id) {
        const frame = held.get(id);
        if (!frame || frame.nativeId) {
            return;
        }
        clearTimeout(frame.timer);
        frame.nativeId = nativeFrame((time) => {
            held.delete(id);
            frame.callback(time);
        });
    }

    function rest() {
        if (!resting()) {
            return;
        }
        for (const player of players.values()) {
            if (player.api && player.visible && player.playing && !player.failed && !player.pausedAtRest) {
                try {
                    player.api.suspend();
                    player.pausedAtRest = true;
                } catch (e) {
                    // Not running yet: it is not shown either, and the page does not rest.
                }
            }
        }
    }

    // Pauses the players once the page has rested for long enough; a movie shown later asks
    // again.
    function restSoon() {
        clearTimeout(restTimer);
        const untouched = performance.now() - touchedAt;
        restTimer = setTimeout(rest, Math.max(0, AWAKE_AFTER_TOUCH_MS - untouched) + PAUSE_AFTER_RESTING_MS);
    }

    function wake() {
        touchedAt = performance.now();
        for (const player of players.values()) {
            if (player.pausedAtRest) {
                player.pausedAtRest = false;
                apply(player);
            }
        }
        for (const id of [...held.keys()]) {
            release(id);
        }
        restSoon();
    }

    // Frames held while the page rests have negative ids; the others are the browser's own.
    window.requestAnimationFrame = (callback) => {
        if (!resting()) {
            return nativeFrame(callback);
        }
        const id = -nextFrameId++;
        held.set(id, { callback, timer: setTimeout(() => release(id), RESTING_FRAME_MS), nativeId: 0 });
        return id;
    };
    window.cancelAnimationFrame = (id) => {
        const frame = held.get(id);
        if (!frame) {
            nativeCancelFrame(id);
            return;
        }
        held.delete(id);
        if (frame.nativeId) {
            nativeCancelFrame(frame.nativeId);
        } else {
            clearTimeout(frame.timer);
        }
    };
    for (const name of ["pointermove", "pointerdown", "pointerup", "wheel", "keydown", "keyup", "focusin"]) {
        window.addEventListener(name, wake, true);
    }

    function report(name, ...args) {
        if (bridge) {
            bridge[name](...args);
        }
    }

    // A focus entry is reported once, when the keyboard focus comes to a player from elsewhere.
    function enter(id) {
        if (enteredId === id) {
            return;
        }
        enteredId = id;
        report("entered", id);
    }

    function playerOf(id) {
        let player = players.get(id);
        if (!player) {
            player = {
                id,
                element: null,
                api: null,
                url: "",
                rect: [0, 0, 0, 0],
                visible: false,
                playing: true,
                failed: false,
                still: false,
                silent: false,
                shown: false,
                pausedAtRest: false,
            };
            players.set(id, player);
        }
        return player;
    }

    function current(id, element) {
        const player = players.get(id);
        return player && player.element === element ? player : null;
    }

    function discard(player) {
        if (enteredId === player.id) {
            enteredId = null;
        }
        if (player.element) {
            // Taking the element out of the page destroys its Ruffle instance.
            player.element.remove();
        }
        player.element = null;
        player.api = null;
        player.url = "";
        player.failed = false;
        player.pausedAtRest = false;
    }

    // Shows or hides the player at its rectangle; a hidden player is also suspended, so it costs
    // nothing while it is off the screen, and resumes when it is back.
    function apply(player) {
        const element = player.element;
        if (!element) {
            return;
        }
        const [x, y, width, height] = player.rect;
        element.style.left = x + "px";
        element.style.top = y + "px";
        element.style.width = width + "px";
        element.style.height = height + "px";
        const showing = player.visible && !player.failed;
        element.classList.toggle("lancador-hidden", !showing);
        if (!player.api) {
            return;
        }
        player.pausedAtRest = false;
        try {
            if (!showing) {
                if (enteredId === player.id) {
                    enteredId = null;
                }
                player.api.suspend();
            } else if (player.playing) {
                player.api.resume();
            }
        } catch (e) {
            // Not running yet: the state is applied again once the movie is in.
        }
    }

    function fail(id, element) {
        const player = current(id, element);
        if (!player || player.failed) {
            return;
        }
        player.failed = true;
        apply(player);
        report("failed", id, player.url);
    }

    // The player's engine keeps the data of all the page's players in one WebAssembly memory,
    // which it grows a little at a time as players start (some 10 MB a player, in steps of
    // about 1 MB). The browser's JavaScript engine counts the whole memory anew at each growth,
    // and once the page's memory is large (a menu's page holds some 90 MB), every growth starts
    // a full garbage collection: a menu's eight players brought some sixty of them, one after
    // another, on the page's one thread. Before each player starts, the page therefore takes a
    // block of ROOM_BYTES from the engine's allocator and gives it back at once: the memory
    // grows in one step when it must, and the player then starts in that room. Players made
    // before the engine was up (a window's first movies) get their room, together, once the
    // first of them has started. Room that is never written costs no memory.
    //
    // What this relies on, all of it of the engine's build as the pinned Ruffle makes it:
    // - its WebAssembly exports carry its allocator as __wbindgen_malloc(size, align) and
    //   __wbindgen_free(pointer, size, align); without them the page makes no room;
    // - the allocator may be called only once the engine's own start function, the export
    //   __wbindgen_start, has run. The loader instantiates the engine (which this page watches)
    //   and then calls that function through the instantiation's exports: the page hands the
    //   loader the same exports with that one function wrapped, and knows when it has run. An
    //   engine without a start function is up once instantiated; an instantiation of another
    //   shape than { instance, module } is left alone, and gets no room;
    // - a failed allocation traps (a RuntimeError here) and may leave the allocator's state
    //   undefined: after one the page never calls it again. The room made at once is kept well
    //   below what the system has to give (roomLimit) so that it does not fail.
    // The program says how much that is on the channel object ("room"), which the page reads as
    // the channel opens, before it takes any order: until then no room is made, and from then
    // none larger, for a page made ahead as for a window's.
    const ROOM_BYTES = 32 * 1024 * 1024;
    const SMALLEST_ROOM = 1024 * 1024;
    let roomLimit = 0; // the most room made at once: the program's, once the channel is open
    let engine = null; // the engine's exports, once its start function has run

    function makeRoom(players = 1) {
        if (!engine) {
            return;
        }
        const bytes = Math.min(ROOM_BYTES * players, roomLimit);
        if (bytes < SMALLEST_ROOM) {
            return;
        }
        try {
            const block = engine.__wbindgen_malloc(bytes, 8);
            if (block) {
                engine.__wbindgen_free(block, bytes, 8);
            }
        } catch (e) {
            // The allocator trapped: its state cannot be trusted for more room.
            engine = null;
        }
    }

    // The engine is up: the players made before it (a window's first movies) get their room.
    function engineStarted(exports) {
        engine = exports;
        makeRoom(Math.max(1, document.querySelectorAll("ruffle-player").length));
    }

    let instantiated = false;
    for (const name of ["instantiateStreaming", "instantiate"]) {
        const native = WebAssembly[name];
        if (typeof native !== "function") {
            continue;
        }
        WebAssembly[name] = function (...args) {
            return native.apply(this, args).then((result) => {
                // The instance is read once here, and handed on as it came when it is not watched.
                const instance = result ? result.instance : null;
                const exports = instance ? instance.exports : null;
                if (
                    instantiated ||
                    !exports ||
                    !(exports.memory instanceof WebAssembly.Memory) ||
                    typeof exports.__wbindgen_malloc !== "function" ||
                    typeof exports.__wbindgen_free !== "function"
                ) {
                    return result;
                }
                instantiated = true;
                const start = exports.__wbindgen_start;
                if (typeof start !== "function") {
                    engineStarted(exports);
                    return result;
                }
                const watched = {
                    ...exports,
                    __wbindgen_start(...startArgs) {
                        const value = start(...startArgs);
                        engineStarted(exports);
                        return value;
                    },
                };
                return { ...result, instance: { exports: watched } };
            });
        };
    }

    // A movie of one empty frame, one pixel square: what a page made ahead plays out of sight to
    // load the player's engine before its window needs it. The bytes are those the format library
    // writes for it (plainMovie in src/format/body.h, of version 10, a stage of 20 by 20 twips,
    // 12 frames a second, one frame, a ShowFrame and the End tag); its tests check they still are.
    const EMPTY_MOVIE = [
        70, 87, 83, 10, 20, 0, 0, 0, // the header: "FWS", version 10, 20 bytes in all
        48, 10, 0, 160, // the stage: fields of 6 bits, x from 0 to 20, y from 0 to 20
        0, 12, // 12 frames a second, 8.8 fixed point
        1, 0, // one frame
        64, 0, // ShowFrame (code 1, no bytes)
        0, 0, // End
    ];

    // The hidden players of a page made ahead while it makes room for its window's (see warm()).
    let warming = null;
    function stopWarming() {
        if (warming) {
            for (const element of warming) {
                element.remove();
            }
            warming = null;
        }
    }

    function afterTwoFrames(callback) {
        requestAnimationFrame(() => requestAnimationFrame(callback));
    }

    // The drawing of a player's canvas, seen where the engine does it: the player draws each of
    // its pictures into a 2D canvas of its own (the "canvas" renderer of the config above), and
    // the page counts the drawing calls made into it from the moment the movie is in until the
    // movie is shown. Then the canvas is left as the browser made it, and drawing costs nothing
    // more. Null where there is no such canvas to watch (another renderer).
    const DRAWING_CALLS = ["fillRect", "clearRect", "fill", "stroke", "drawImage", "putImageData"];
    function watchDrawing(element) {
        const canvas = element.shadowRoot ? element.shadowRoot.querySelector("canvas") : null;
        const context = canvas ? canvas.getContext("2d") : null;
        if (!context) {
            return null;
        }
        const drawing = {
            draws: 0,
            stop() {
                for (const name of DRAWING_CALLS) {
                    delete context[name];
                }
            },
        };
        for (const name of DRAWING_CALLS) {
            const native = CanvasRenderingContext2D.prototype[name];
            context[name] = function () {
                drawing.draws++;
                return native.apply(this, arguments);
            };
        }
        return drawing;
    }

    // How long a movie in whose drawing is never seen (its player held still, out of sight) waits
    // before it is counted shown on the frame time alone.
    const UNSEEN_DRAWING_MS = 5000;

    // Calls back once the movie's first frame has run and its picture is on the screen: from
    // then on the movie takes clicks (its buttons exist only once that frame has run). The
    // player runs its first frame in one of its animation frames and draws its picture in the
    // same one; a frame that takes long to run (much code, a large picture) comes late, and so
    // does its drawing. So the callback waits for both a drawing into the player's canvas since
    // the movie came in and one frame time on the page's animation clock (the player runs a frame
    // each time a frame's worth of time has gone by: at 2 frames a second, half a second); then
    // the picture is on the screen two animation frames later. Where the drawing cannot be
    // watched, the frame time alone stands for it.
    function afterFirstFrame(element, metadata, callback) {
        const rate = metadata ? Number(metadata.frameRate) : 0;
        const frameTime = rate > 0 ? 1000 / rate : 0;
        const drawing = watchDrawing(element);
        let start = null;
        const wait = (now) => {
            if (start === null) {
                start = now;
            }
            const waited = now - start;
            const drawn = !drawing || drawing.draws > 0 || waited >= frameTime + UNSEEN_DRAWING_MS;
            if (waited >= frameTime && drawn) {
                if (drawing) {
                    drawing.stop();
                }
                afterTwoFrames(callback);
            } else {
                requestAnimationFrame(wait);
            }
        };
        requestAnimationFrame(wait);
    }

    window.lancadorStage = {
        place(id, x, y, width, height, visible) {
            const player = playerOf(id);
            player.rect = [x, y, width, height];
            player.visible = visible;
            apply(player);
        },

        load(id, options) {
            stopWarming();
            const player = playerOf(id);
            discard(player);
            player.url = options.url;
            player.playing = options.autoplay === "on";
            player.still = options.still === true;
            player.silent = options.silent === true;
            player.shown = false;
            delete options.still;
            delete options.silent;
            hearIfNeeded();
            wake();

            makeRoom();
            const element = window.RufflePlayer.newest().createPlayer();
            element.classList.add("lancador-player");
            element.tabIndex = -1;
            if (element.shadowRoot) {
                const style = document.createElement("style");
                style.textContent = HIDDEN_PANELS;
                element.shadowRoot.appendChild(style);
                new MutationObserver(() => {
                    if (element.shadowRoot.querySelector("#panic")) {
                        fail(id, element);
                    }
                }).observe(element.shadowRoot, { childList: true, subtree: true });
            }
            element.addEventListener("pointerdown", () => enter(id), true);
            element.addEventListener("focusin", () => enter(id));
            element.addEventListener("loadedmetadata", () => {
                performance.mark("lancador: metadata " + id);
                const owner = current(id, element);
                if (owner) {
                    apply(owner);
                }
            });
            element.addEventListener("loadeddata", () => {
                performance.mark("lancador: data " + id);
                afterFirstFrame(element, element.ruffle().metadata, () => {
                    const owner = current(id, element);
                    if (owner && !owner.failed) {
                        performance.mark("lancador: shown " + id);
                        owner.shown = true;
                        report("shown", id, owner.url);
                        restSoon();
                    }
                });
            });

            player.element = element;
            player.api = element.ruffle();
            player.api.addFSCommandHandler((command, args) => {
                if (current(id, element)) {
                    report("command", id, String(command), String(args ?? ""));
                }
                return true;
            });
            document.body.appendChild(element);
            apply(player);
            performance.mark("lancador: load " + id);
            player.api.load(options).catch(() => fail(id, element));
        },

        // The keyboard comes to the player other than by a click; the program has already reported
        // this entry.
        focus(id) {
            const player = players.get(id);
            if (!player || !player.element) {
                return;
            }
            enteredId = id;
            player.element.focus({ preventScroll: true });
        },

        // Text the program put together for the movie that has the keyboard (an accented letter
        // typed with a dead key): one key for each character, as the player reads typed text.
        // The program holds the keys typed after the text until the page says it typed it.
        type(text) {
            const active = [...players.values()].find((p) => p.element && p.element.contains(document.activeElement));
            if (active) {
                for (const character of text) {
                    for (const name of ["keydown", "keyup"]) {
                        active.element.dispatchEvent(new KeyboardEvent(name, { key: character, bubbles: true }));
                    }
                }
            }
            report("typed");
        },

        // Loads the player's engine in a page made ahead of its window and makes room in it for
        // the window's players: `count` players that are never shown are made one after another,
        // then all go at once. What each player takes at its start (the engine's memory for its
        // built-in classes) is then there to be taken again, and the window's players start
        // sooner than in memory the page would first have to get from the system. A window that
        // takes the page before the room is made stops the making with its first movie.
        warm(count) {
            stopWarming();
            const made = [];
            const next = () => {
                if (warming !== made) {
                    return;
                }
                if (made.length >= count) {
                    stopWarming();
                    report("warmed");
                    return;
                }
                makeRoom();
                const element = window.RufflePlayer.newest().createPlayer();
                element.classList.add("lancador-player", "lancador-hidden");
                document.body.appendChild(element);
                made.push(element);
                element
                    .ruffle()
                    .load({ data: EMPTY_MOVIE, autoplay: "off" })
                    .then(next, next);
            };
            warming = made;
            next();
        },

        unload(id) {
            discard(playerOf(id));
            hearIfNeeded();
        },

        remove(id) {
            const player = players.get(id);
            if (player) {
                discard(player);
                players.delete(id);
                hearIfNeeded();
            }
        },

        // The state of a player, for the program's checks.
        query(request, id) {
            const player = players.get(id);
            const element = player ? player.element : null;
            report("answered", request, {
                exists: !!element,
                displayed: !!element && getComputedStyle(element).display !== "none",
                // Suspended and playing as the program set them: a player paused while the page
                // rests plays again at the first touch, and says so in "resting".
                suspended: element && player.api ? player.api.suspended && !player.pausedAtRest : null,
                playing: element && player.api ? player.api.isPlaying || player.pausedAtRest : false,
                resting: !!player && player.pausedAtRest,
                // Its movie is in and drawn: it takes clicks from now on.
                shown: !!player && player.shown,
                failed: !!player && player.failed,
                url: player ? player.url : "",
                players: document.querySelectorAll("ruffle-player").length,
            });
        },
    };

    // When the window loses the keyboard focus, the player that had it lets it go; otherwise the
    // page would give it back to that player when the window returns and a false entry follows.
    window.addEventListener("blur", () => {
        enteredId = null;
        const active = document.activeElement;
        if (active && active !== document.body) {
            active.blur();
        }
    });

    window.addEventListener("DOMContentLoaded", () => {
        new QWebChannel(qt.webChannelTransport, (channel) => {
            performance.mark("lancador: channel");
            bridge = channel.objects.stage;
            roomLimit = Math.max(0, Number(bridge.room) || 0);
            for (const order of ["place", "load", "unload", "remove", "focus", "type", "query", "warm"]) {
                bridge[order].connect(window.lancadorStage[order]);
            }
            bridge.ready();
        });
    });
})();
