#!/usr/bin/env python3
"""Measures the balance of the content with the game's own headless autoplayer.

Every figure comes from real races: for each run the tool prepares a throw-away data directory
(the car chosen and owned, its statistics as the garage would save them, no money so the
autoplayer buys nothing, the rival of the ladder to meet), plays one race on one strip with
`--headless --autoplay --races 1 --slips -` and reads the slip. Figures are medians over the
seeds.

    tools/balance.py                       # the figures of the shipped content, as tables
    tools/balance.py --check               # the same, and exit 1 when a balance target is missed
    tools/balance.py --json figures.json   # the figures for another tool
    DRAGSTRIP_ASSETS=/tmp/my-assets tools/balance.py --check   # a copy of the content

docs/designing.md ("Balance") lists the targets and what each figure means.
"""

import argparse
import concurrent.futures
import csv
import glob
import json
import os
import re
import sqlite3
import statistics
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The strips, shortest first, by scene name.
STRIPS = [("Race3", "1/8 mile"), ("Race1", "1000 ft"), ("Race2", "1/4 mile")]
KINDS = ["engine", "turbo", "transmission", "nitro", "weight"]
# The kinds whose every stage must show in the race time.
TIMED_KINDS = ["engine", "turbo", "transmission"]
STAT_KEYS = [("MaxSpeed", "speed"), ("Acceleration", "acceleration"), ("Power", "power"),
             ("nitroTime", "nitro"), ("Mass", "mass")]
STAGE_ADDS = {"MaxSpeed": "addSpeedValue", "Acceleration": "addAccelerationValue",
              "Power": "addPowerValue", "nitroTime": "addNitroValue", "Mass": "addMassValue"}

# The telemetry's rpm at full revs (the needle at the tachometer's full-revs angle).
RPM_AT_FULL_REVS = 8000.0

# The targets (docs/designing.md, "Balance").
# "About 3 s" from entering a gear to its shift window.
MAX_GEAR_SECONDS = 3.0
MIN_WINDOW_SECONDS = 0.22       # the first car, stock: the revs' climb through first gear's window
FIRST_CAR_ET = (7.0, 10.0)      # the first car, stock, on the longest strip
# The top gear the first car, stock and driven well, reaches on the longest and the shortest strip.
FIRST_CAR_TOP_GEARS = (6, 5)
MIN_STAGE_GAIN = 0.03           # seconds of ET each engine, turbo, transmission stage must save
MIN_CAR_LEAD = 0.05             # seconds a stock car must be ahead of the last one with two stages
RACES_FOR_SECOND_CAR = (8, 12)
MIN_LADDER_SPREAD = 4.0         # metres of the player's lead between the first and the last rival
LADDER_NOISE = 2.0              # metres a rival may seem easier than the one before, by the draws


def load_content(assets):
    def read(name):
        with open(os.path.join(assets, name), encoding="utf-8") as f:
            return json.load(f)

    templates = {}
    for path in glob.glob(os.path.join(assets, "templates", "cars", "*.json")):
        with open(path, encoding="utf-8") as f:
            root = json.load(f)
        for component in root.get("components", []):
            if component.get("kind") == "CarController":
                templates[root["name"]] = {"carId": component.get("carId", ""),
                                           "carInfo": component.get("carInfo", {})}
    catalogue = read("catalogue.json")
    garage = read("garage.json")
    window = None
    ui = read(os.path.join("templates", "ui", "ui_manager.json"))
    stack = [ui]
    while stack and window is None:
        node = stack.pop()
        if isinstance(node, dict):
            if "perfectShiftRange" in node and "tachometerLimits" in node:
                window = (node["perfectShiftRange"], node["tachometerLimits"])
            stack.extend(node.values())
        elif isinstance(node, list):
            stack.extend(node)
    cars = []
    for entry in catalogue["carsList"]:
        name = entry["carController"].lstrip("@")
        cars.append({"name": name, "price": entry["price"], "level": entry["level"], **templates[name]})
    rivals = [entry.get("name") or entry["carController"].lstrip("@")
              for entry in catalogue["opponentCarsList"]]
    return {"cars": cars, "rivals": rivals, "catalogue": catalogue,
            "stages": {kind: garage["upgradeParameters"][kind + "Upgrades"] for kind in KINDS},
            "percent": garage.get("upgradesType", 0) == 0, "window": window}


def shift_window_shares(content):
    """The revs, as shares of the gear's limit, where the perfect-shift window begins and ends."""
    if content["window"] is None:
        return 0.8, 1.0
    (a, b), (full, rest) = content["window"]
    shares = [max(0.0, min((angle - rest) / (full - rest), 1.0)) for angle in (a, b)]
    return min(shares), max(shares)


def gear_timings(rows, window):
    """For each gear of the player's run in the telemetry (last-race.csv): the seconds from entering
    the gear to the revs reaching the window, and the seconds the revs take to climb through the
    window. The driver shifts at the window's middle, so the climb is timed by the revs' rate
    inside it: the time a player has from the window's lower edge to its upper edge."""
    low, high = (share * RPM_AT_FULL_REVS for share in window)
    samples = [(float(r["time_s"]), float(r["rpm"]), int(r["gear"]), float(r["speed_kmh"]))
               for r in rows if r["car"] == "player"]
    timings = {}
    for gear in sorted({s[2] for s in samples}):
        own = [s for s in samples if s[2] == gear and s[3] > 0.0]
        if not own:
            continue
        inside = [s for s in own if low <= s[1] < high]
        climb = None
        if len(inside) >= 2 and inside[-1][1] > inside[0][1]:
            rate = (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0])
            climb = (high - low) / rate
        reached = next((s[0] for s in own if s[1] >= low), None)
        # First gear is entered at "GO!" (the first sample with the car moving).
        timings[gear] = {"to_window": None if reached is None else reached - own[0][0], "window": climb}
    return timings


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def statistics_of(content, car, stages):
    """The car's statistics with the given stage count of each kind, as the garage computes them."""
    info = {key: int(car["carInfo"].get(key, 0)) for key, _ in STAT_KEYS}
    for kind, count in stages.items():
        for stage in content["stages"][kind][:count]:
            for key in info:
                add = int(stage.get(STAGE_ADDS[key], 0))
                if content["percent"]:
                    # In single precision, as the garage rounds (GameHelper::AddPercent).
                    factor = f32(f32(add / 100.0) + 1.0)
                    info[key] = int(f32(factor * info[key]))
                else:
                    info[key] += add
    return {key: max(value, 1) for key, value in info.items()}


def prepare(directory, car_index, car, info, stages, rival):
    db = sqlite3.connect(os.path.join(directory, "progress.db"))
    db.execute("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
               "CHECK((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID")
    values = {"CurrentCarIndex": car_index, car["carId"]: 1, "CurrentMoney": 0, "CurrentScore": 0,
              "CurrentLevel": 0, "CurrentOpponent": rival, "npa": 0}
    for key, suffix in STAT_KEYS:
        values[car["carId"] + suffix] = info[key]
    for kind, count in stages.items():
        values[car["carId"] + kind + "Stage"] = count - 1
    db.executemany("INSERT INTO kv(key, ival) VALUES (?, ?)", values.items())
    db.commit()
    db.close()


def play(exe, assets, car_index, car, info, stages, scene, seed, rival, window):
    """One race; the slip's player and opponent and what the race paid."""
    with tempfile.TemporaryDirectory(prefix="dragstrip-balance-") as directory:
        prepare(directory, car_index, car, info, stages, rival)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", ALSOFT_DRIVERS="null", DRAGSTRIP_ASSETS=assets)
        run = subprocess.run([exe, "--headless", "--autoplay", "--races", "1", "--seed", str(seed),
                              "--scene", scene, "--data-dir", directory, "--slips", "-", "--verbose"],
                             capture_output=True, text=True, env=env, timeout=120)
        slips = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
        if run.returncode != 0 or not slips:
            raise RuntimeError(f"{car['name']} on {scene}, seed {seed}: exit {run.returncode}\n"
                               f"{run.stderr[-2000:]}")
        db = sqlite3.connect(os.path.join(directory, "progress.db"))
        stored = dict(db.execute("SELECT key, ival FROM kv WHERE ival IS NOT NULL"))
        db.close()
        with open(os.path.join(directory, "last-race.csv"), encoding="utf-8", newline="") as f:
            timings = gear_timings(list(csv.DictReader(f)), window)
        log = run.stdout + run.stderr
        perfect_start = re.search(r"results screen 1: [^,]*, perfect start", log) is not None
        distance = re.search(r"distanceBonus: [^;]*\| \$(\d+)", log)
        slip = slips[0]
        return {"won": slip["result"] == "Victory", "player": slip["player"], "opponent": slip["opponent"],
                "margin": slip["margin_m"],
                "money": stored.get("CurrentMoney", 0), "score": stored.get("CurrentScore", 0),
                "perfect_start": perfect_start, "distance_money": int(distance.group(1)) if distance else 0,
                "timings": timings}


def gear_durations(slip):
    """Seconds spent in each gear from "GO!": up to each up-shift, the last one up to the finish."""
    times = [0.0] + [shift["t"] for shift in slip.get("shifts", [])]
    durations = [b - a for a, b in zip(times, times[1:])]
    if slip.get("elapsed") is not None:
        durations.append(slip["elapsed"] - times[-1])
    return durations


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


class Runner:
    def __init__(self, args, content):
        self.args, self.content = args, content
        # Races run in one pool; the summaries, which wait on their races, in another.
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
        self.summaries = concurrent.futures.ThreadPoolExecutor(max_workers=64)

    def races(self, car_index, stages, scene, rival, seeds):
        car = self.content["cars"][car_index]
        info = statistics_of(self.content, car, stages)
        window = shift_window_shares(self.content)
        return self.pool.map(lambda seed: play(self.args.exe, self.args.assets, car_index, car, info, stages,
                                               scene, seed, rival, window), seeds)

    def summary(self, car_index, stages, scene, rival=0, seeds=None):
        races = list(self.races(car_index, stages, scene, rival, seeds or self.args.seeds))
        gears = [gear_durations(r["player"]) for r in races]
        top = max(len(g) for g in gears)
        return {"et": median(r["player"]["et"] for r in races),
                "elapsed": median(r["player"]["elapsed"] for r in races),
                "top_gear": median(r["player"]["top_gear"] for r in races),
                "min_top_gear": min(r["player"]["top_gear"] for r in races),
                "perfect_shifts": median(r["player"]["perfect_shifts"] for r in races),
                "gears": [median(g[i] if i < len(g) else None for g in gears) for i in range(top)],
                # Seconds the revs take through each gear's window (None where a gear never got there).
                "windows": [median(r["timings"].get(i + 1, {}).get("window") for r in races) for i in range(top)],
                # The player's lead at the finish, in metres: behind the rival below 0.
                "margin": statistics.mean(r["margin"] if r["won"] else -r["margin"] for r in races),
                "rival_perfect_shifts": statistics.mean(r["opponent"]["perfect_shifts"] for r in races),
                "wins": sum(r["won"] for r in races), "races": len(races), "runs": races}


def stage_set(count, kinds=KINDS):
    return {kind: count for kind in kinds}


def measure(args, content):
    runner = Runner(args, content)
    cars = content["cars"]
    jobs = {}
    configs = {"stock": stage_set(0), "two stages": stage_set(2),
               "full": {kind: len(content["stages"][kind]) for kind in KINDS}}
    for i in range(len(cars)):
        for config, stages in configs.items():
            for scene, _ in STRIPS:
                jobs[("car", i, config, scene)] = runner.summaries.submit(runner.summary, i, stages, scene)
    longest = STRIPS[-1][0]
    for kind in TIMED_KINDS:
        for count in range(len(content["stages"][kind]) + 1):
            jobs[("stage", kind, count)] = runner.summaries.submit(runner.summary, 0, {kind: count}, longest)
    for rival in range(len(content["rivals"])):
        for scene, _ in STRIPS:
            jobs[("rival", rival, scene)] = runner.summaries.submit(runner.summary, 0, stage_set(0), scene, rival,
                                                                    args.ladder_seeds)
    return {key: job.result() for key, job in jobs.items()}, configs


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def report(content, figures, configs):
    lines = []
    names = [car["name"] for car in content["cars"]]
    lines.append("## Cars: median ET / elapsed (s), top gear and seconds in each gear from \"GO!\"\n")
    lines.append("| car | upgrades | strip | ET | elapsed | top gear | perfect shifts | gears 1–6 (s) | "
                 "windows 1–6 (s) |")
    lines.append("|---|---|---|---|---|---|---|---|---|")
    for i, name in enumerate(names):
        for config in configs:
            for scene, strip in STRIPS:
                f = figures[("car", i, config, scene)]
                gears = " / ".join(fmt(g, 1) for g in f["gears"])
                windows = " / ".join(fmt(w) for w in f["windows"])
                lines.append(f"| {name} | {config} | {strip} | {fmt(f['et'])} | {fmt(f['elapsed'])} | "
                             f"{fmt(f['top_gear'], 0)} | {fmt(f['perfect_shifts'], 0)} | {gears} | {windows} |")
    lines.append(f"\n## Stages: median ET of {names[0]} on the {STRIPS[-1][1]} (s) by stages of one kind\n")
    counts = max(len(content["stages"][k]) for k in TIMED_KINDS) + 1
    lines.append("| kind | " + " | ".join(str(c) for c in range(counts)) + " |")
    lines.append("|---|" + "---|" * counts)
    for kind in TIMED_KINDS:
        ets = [fmt(figures[("stage", kind, c)]["et"]) if ("stage", kind, c) in figures else ""
               for c in range(counts)]
        lines.append(f"| {kind} | " + " | ".join(ets) + " |")
    lines.append(f"\n## Rivals: the player's mean lead at the finish (m, behind below 0) in a stock {names[0]}, "
                 "its wins and the rival's perfect shifts a race\n")
    lines.append("| rival | " + " | ".join(strip for _, strip in STRIPS) + " | all strips | player wins | "
                 "rival's perfect shifts |")
    lines.append("|---|" + "---|" * (len(STRIPS) + 3))
    for r, rival in enumerate(content["rivals"]):
        cells = [fmt(figures[("rival", r, scene)]["margin"], 1) for scene, _ in STRIPS]
        wins = sum(figures[("rival", r, scene)]["wins"] for scene, _ in STRIPS)
        total = sum(figures[("rival", r, scene)]["races"] for scene, _ in STRIPS)
        shifts = statistics.mean(figures[("rival", r, scene)]["rival_perfect_shifts"] for scene, _ in STRIPS)
        lines.append(f"| {r + 1}. {rival} | " + " | ".join(cells) + f" | {fmt(ladder_lead(figures, r), 1)} | "
                     f"{wins} of {total} | {shifts:.1f} |")
    economy = economy_of(content, figures)
    lines.append(f"\n## Money: a player who wins every other race with a stock {names[0]}\n")
    lines.append(f"${economy['per_race']:.0f} and {economy['points_per_race']:.0f} points a race; "
                 f"the second car (${content['cars'][1]['price']}, level {content['cars'][1]['level']}) "
                 f"after {economy['races']} races" if len(names) > 1 else "one car only")
    return "\n".join(lines) + "\n"


def economy_of(content, figures):
    """Races a player who wins every other race needs to afford the second car.

    The player starts and shifts as the autoplayer did against the first rivals on every strip
    (their start and shift money and points as paid), and is paid winRace and its lead's bonus
    in one race of two, loseRace in the other. Nothing is spent in between.
    """
    catalogue = content["catalogue"]
    money, points = catalogue["moneyValues"], catalogue["scoreValues"]
    runs = [run for r in range(min(2, len(content["rivals"]))) for scene, _ in STRIPS
            for run in figures[("rival", r, scene)]["runs"]]

    def paid(table, run):
        start = table["perfectStart"] if run["perfect_start"] else 0
        return start + table["perfectShift"] * run["player"]["perfect_shifts"]

    lead = statistics.mean(r["distance_money"] for r in runs if r["won"]) if any(r["won"] for r in runs) else 0
    per_race = statistics.mean(paid(money, r) for r in runs) + (money["winRace"] + lead + money["loseRace"]) / 2
    points_lead = lead * points["distanceBonus"] / max(money["distanceBonus"], 1)
    points_per_race = (statistics.mean(paid(points, r) for r in runs) +
                       (points["winRace"] + points_lead + points["loseRace"]) / 2)
    if len(content["cars"]) < 2:
        return {"per_race": per_race, "points_per_race": points_per_race, "races": 0}
    second = content["cars"][1]
    level_score = catalogue["levels"][second["level"] - 1]["limits"][0] if second["level"] > 1 else 0
    races = 0
    while races < 1000 and (races * per_race < second["price"] or races * points_per_race < level_score):
        races += 1
    return {"per_race": per_race, "points_per_race": points_per_race, "races": races}


def ladder_lead(figures, rival):
    """The player's mean lead over a rival at the finish, over every strip and seed, in metres."""
    return statistics.mean(figures[("rival", rival, scene)]["margin"] for scene, _ in STRIPS)


def check(content, figures, configs):
    """The missed targets, one line each."""
    missed = []
    cars = content["cars"]
    first = cars[0]["name"]
    shortest, longest = STRIPS[0], STRIPS[-1]
    for scene, strip, gear in ((longest[0], longest[1], FIRST_CAR_TOP_GEARS[0]),
                               (shortest[0], shortest[1], FIRST_CAR_TOP_GEARS[1])):
        f = figures[("car", 0, "stock", scene)]
        if f["min_top_gear"] < gear:
            missed.append(f"a stock {first} ends the {strip} in gear {f['min_top_gear']} (a seed's lowest); "
                          f"it should reach gear {gear}")
    for i, car in enumerate(cars):
        for config in configs:
            for scene, strip in STRIPS:
                f = figures[("car", i, config, scene)]
                worst = max(((t["to_window"], gear) for run in f["runs"] for gear, t in run["timings"].items()
                             if t["to_window"] is not None), default=None)
                if worst and worst[0] > MAX_GEAR_SECONDS:
                    missed.append(f"{car['name']} ({config}) on the {strip}: gear {worst[1]} lasts "
                                  f"{worst[0]:.1f} s before its shift window (at most {MAX_GEAR_SECONDS})")
    for scene, strip in STRIPS:
        f = figures[("car", 0, "stock", scene)]
        for gear, seconds in enumerate(f["windows"], start=1):
            if seconds is not None and seconds < MIN_WINDOW_SECONDS:
                missed.append(f"a stock {first} on the {strip}: the revs cross gear {gear}'s shift window in "
                              f"{seconds:.2f} s (at least {MIN_WINDOW_SECONDS})")
    et = figures[("car", 0, "stock", longest[0])]["et"]
    if et is None or not FIRST_CAR_ET[0] <= et <= FIRST_CAR_ET[1]:
        missed.append(f"a stock {first} runs the {longest[1]} in {fmt(et)} s ET "
                      f"(between {FIRST_CAR_ET[0]} and {FIRST_CAR_ET[1]})")
    for kind in TIMED_KINDS:
        for count in range(1, len(content["stages"][kind]) + 1):
            before = figures[("stage", kind, count - 1)]["et"]
            after = figures[("stage", kind, count)]["et"]
            if before is None or after is None or before - after < MIN_STAGE_GAIN:
                missed.append(f"{kind} stage {count} of {first} saves {fmt(before and after and before - after, 3)} s "
                              f"on the {longest[1]} (at least {MIN_STAGE_GAIN})")
    for i in range(1, len(cars)):
        for scene, strip in STRIPS:
            stock = figures[("car", i, "stock", scene)]["et"]
            upgraded = figures[("car", i - 1, "two stages", scene)]["et"]
            if stock is None or upgraded is None or upgraded - stock < MIN_CAR_LEAD:
                missed.append(f"a stock {cars[i]['name']} ({fmt(stock)} s) does not beat {cars[i - 1]['name']} "
                              f"with two stages of each kind ({fmt(upgraded)} s) on the {strip}")
    economy = economy_of(content, figures)
    low, high = RACES_FOR_SECOND_CAR
    if len(cars) > 1 and not low <= economy["races"] <= high:
        missed.append(f"a player who wins every other race affords {cars[1]['name']} after {economy['races']} "
                      f"races (between {low} and {high})")
    leads = [ladder_lead(figures, r) for r in range(len(content["rivals"]))]
    for r in range(1, len(leads)):
        if leads[r] > leads[r - 1] + LADDER_NOISE:
            missed.append(f"rival {r + 1} is easier than rival {r}: the player leads it by {leads[r]:.1f} m "
                          f"against {leads[r - 1]:.1f} m")
    if len(leads) > 1 and leads[0] - leads[-1] < MIN_LADDER_SPREAD:
        missed.append(f"the last rival is only {leads[0] - leads[-1]:.1f} m harder than the first "
                      f"(at least {MIN_LADDER_SPREAD} m of the player's lead)")
    return missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build-test", "dragstrip"), help="the game binary")
    parser.add_argument("--assets", default=os.environ.get("DRAGSTRIP_ASSETS", os.path.join(ROOT, "assets")),
                        help="the content to measure (default $DRAGSTRIP_ASSETS, else assets/)")
    parser.add_argument("--seeds", default="1,2,3,4,5", help="the seeds of every measurement, comma separated")
    parser.add_argument("--ladder-seeds", default=",".join(str(s) for s in range(1, 21)),
                        help="the seeds of each rival's races (its draws vary, so more of them)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4, help="races run at once")
    parser.add_argument("--json", help="write the figures to this file")
    parser.add_argument("--check", action="store_true", help="exit 1 when a balance target is missed")
    args = parser.parse_args()
    args.seeds = [int(s) for s in args.seeds.split(",") if s.strip()]
    args.ladder_seeds = [int(s) for s in args.ladder_seeds.split(",") if s.strip()]
    args.exe = os.path.abspath(args.exe)
    args.assets = os.path.abspath(args.assets)

    content = load_content(args.assets)
    figures, configs = measure(args, content)
    print(report(content, figures, configs))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({" ".join(map(str, key)): {k: v for k, v in value.items() if k != "runs"}
                       for key, value in figures.items()}, f, indent=1)
    if args.check:
        missed = check(content, figures, configs)
        for line in missed:
            print("missed: " + line)
        print("balance: all targets met" if not missed else f"balance: {len(missed)} targets missed")
        return 1 if missed else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
