# Writes the seed corpora of the fuzz targets: python3 tests/fuzz/make_seeds.py PACK
# where PACK is the output of salvo-pack for sample/project.
import os, shutil, struct, zipfile, io, glob
root=os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
import sys
pack=sys.argv[1]  # salvo-pack --project sample/project --out PACK --version 1.0.1009
shutil.rmtree(root, ignore_errors=True)
def put(target, name, data):
    d=os.path.join(root,target); os.makedirs(d, exist_ok=True)
    if isinstance(data,str): data=data.encode()
    open(os.path.join(d,name),'wb').write(data)
def deep(n, before='', after=''): return before+'['*n+']'*n+after
# manifest
for t in ('manifest_parse','manifest_initialize'):
    put(t,'packaged.json', open(glob.glob(pack+'/package/Resources/manifest')[0],'rb').read())
    put(t,'release.json', open(glob.glob(pack+'/release/android/manifest.*')[0],'rb').read())
    put(t,'unknown-deep.json', deep(300,'{"packs":[],"unknown":','}'))
    put(t,'nulls.json','{"packs":null,"files":[{"name":"a","location":"Resources","size":1,"checksum":2}],"scenes":[],"spritePacks":[],"bundleRules":null}')
    put(t,'bom.json','\ufeff{"packs":[]}')
# gateway + version record
version=open(pack+'/release/version.json').read()
put('gateway_answer','version.json',version)
import json
ans={"code":0,"message":"ok","data":{"ver":{"default":version},"locale":"en","channel":{"cid":"1","cname":"c","pid":"p","ext_info":"","status":1},"client":{"client_ver":"1.0","update_url":"u","cdn_url":"c","down_url":"d","profile":"p"}}}
put('gateway_answer','answer.json',json.dumps(ans))
put('gateway_answer','deep.json',deep(300,'{"code":0,"data":','}'))
put('gateway_answer','numbers.json','{"MainVersion":1e2,"SubVersion":-0,"ManifestChecksumGroup":{"android":4294967295,"ios":-1}}')
# journal
put('install_journal','journal.json','{"version":1001009,"manifest":"manifest.3787257155","moves":[{"from":"update_staging/lua/main.lua","to":"lua/main.lua","checksum":12345}]}')
put('install_journal','hostile.json','{"version":5,"manifest":"m","moves":[{"from":"../x","to":"/etc/y","checksum":-1}]}')
put('install_journal','deep.json',deep(300,'{"version":5,"moves":','}'))
# prefs
put('preferences','prefs.json','{\n  "IntPrefs": {"volume": 7, "big": 2147483648},\n  "StrPrefs": {"name": "pilot", "bytes": "\\u00ff"}\n}')
put('preferences','null.json','null')
put('preferences','deep.json',deep(300,'{"IntPrefs":','}'))
# app settings
put('app_settings','settings.json',open(pack+'/package/settings.json','rb').read())
put('app_settings','nested.json','{"gateway":{"host":"h","port":443},"update":{"unpackRatio":64,"unpackMaxBytes":2147483648.0},"list":[1,2]}')
put('app_settings','deep.json',deep(300,'{"a":','}'))
# bundle extra info
put('bundle_extra_info','cache.json','{"NotCache":["a"],"CacheInScene":["b"],"CacheAllTime":null}')
put('bundle_extra_info','package.json','{"PackgesCategory1":["p"],"PackgesCategory2":[],"PackgesCategory3":null}')
put('bundle_extra_info','deep.json',deep(300,'{"NotCache":','}'))
# scenes
for f in glob.glob(pack+'/package/Scenes/*.json'): put('scene',os.path.basename(f),open(f,'rb').read())
put('scene','children.json','{"objects":[{"name":"a","active":true,"tag":"t","layer":2,"transform":{"position":[1,2,3],"rotation":[0,90,0],"scale":[1,1,1]},"components":[{"type":"NoSuch","enabled":false,"fields":{}}],"children":[{"name":"b","children":[{"name":"c"}]}]}]}')
put('scene','deep-children.json','{"objects": ['+'{"name": "n", "children": ['*110+']}'*110+']}')
put('scene','content.json','{"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": {"speed": 1.5, "controller": {"defaultState": "Idle", "parameters": [{"name": "go", "type": 9}], "states": [{"name": "Idle", "behaviours": ["StateMachineBridge"], "clip": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "functionName": "OnAnimationEvent", "stringParameter": "hand"}]}, "transitions": [{"destination": "Run", "conditions": [{"mode": 1, "parameter": "go"}]}]}, {"name": "Run", "speed": 2, "clip": {"length": 0.1}, "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 1}]}]}}}, {"type": "ReferGameObjects", "fields": {"names": ["hand", "body"], "monos": [{"path": "Hero/Hand", "component": "Transform"}, "Hero"]}}, {"type": "AmbientSound", "fields": {"interval": 0.5, "sounds": ["sfx/none.wav"]}}, {"type": "RectTransform"}, {"type": "RawImage", "fields": {"texture": "bg", "uvRect": [0, 0, 0.5, 1]}}], "children": [{"name": "Hand"}]}]}')
put('scene','prefab.json','{"name": "main", "children": [{"name": "title"}]}')
# data assets and atlases
for f in glob.glob(os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../sample')+'/project/Assets/Linked/**/*.asset', recursive=True): put('data_asset',os.path.basename(f),open(f,'rb').read())
put('data_asset','atlas.spriteatlas','{"tag": "icons", "width": 64, "height": 32, "sprites": [{"name": "gun", "rect": [0, 0, 32, 32], "pivot": [0.5, 1]}]}')
put('data_asset','controller.asset','{"class": "AnimatorController", "fields": {"defaultState": "A", "parameters": [{"name": "f", "type": 1, "default": 0.5}, {"name": "t", "type": 9}], "states": [{"name": "A", "clip": {"length": 1, "loop": true, "events": [{"time": 0.5, "functionName": "X", "intParameter": 3, "floatParameter": 1.5}]}, "behaviours": ["StateMachineBridge", "None"], "transitions": [{"destination": "B", "conditions": [{"mode": 3, "parameter": "f", "threshold": 0.2}, {"mode": 1, "parameter": "t"}]}]}, {"name": "B", "speed": -1}]}}')
put('data_asset','deep.json',deep(300,'{"class":"X","fields":','}'))
# effect, bullet and sound configurations
here=os.path.dirname(os.path.abspath(__file__))
burst='{"type": "ParticleSystem", "fields": {"duration": 0.2, "loop": false, "startLifetime": 0.1, "rateOverTime": 1e12, "bursts": [{"time": 0, "count": 3}]}}'
put('effect_config','effect.asset','{"class": "EffectConfig", "fields": {"prefab": {"name": "spark", "components": ['+burst+']}, "audio": {"name": "s", "clip": "x.wav", "volume": 7}, "sortingOrder": 2, "onlyFollowPosition": true}}')
put('effect_config','bullet.asset','{"class": "BulletConfig", "fields": {"fireEffectPrefab": {"name": "f"}, "flyEffectPrefab": {"name": "fly", "components": [{"type": "SphereCollider", "fields": {"isTrigger": true}}]}, "hitEffectPrefab": {"name": "hit", "components": ['+burst+']}, "hitDecalPrefab": {"name": "d"}, "bulletMass": 1e40, "bulletHitForce": -1, "hitAudio": {"name": "h", "loop": true}}}')
put('effect_config','sound.asset','{"class": "AudioConfig", "fields": {"clip": "missing.wav", "loop": true, "volume": -1}}')
put('effect_config','paths.asset','{"class": "BulletConfig", "fields": {"hitEffectPrefab": "fx/missing", "hitAudio": "sfx/missing.asset"}}')
# sound files
for f in glob.glob(here+'/../../sample/combat/Assets/Linked/BundledRes/combat/*.wav'): put('audio_file',os.path.basename(f),open(f,'rb').read())
# Ogg seeds (a whole tone and its first half) are kept beside the corpus: Python writes no Vorbis.
for f in glob.glob(here+'/corpus-extra/audio_file/*'): put('audio_file',os.path.basename(f),open(f,'rb').read())
# components
put('scene_components','empty.json','{}')
put('scene_components','fields.json','{"enabled": true, "size": [1, 2, 3], "radius": 2, "center": [0, 1, 0], "isTrigger": true, "mass": 0, "rateOverTime": 3e38, "duration": 0, "loop": true, "maxParticles": 100000, "soundDefine": "x", "autoPlay": true, "interval": -1, "text": "t", "fontSize": 1e9}')
# battle maps: the sample's, and paths the mover cannot follow
put('map_data','battle01.asset',open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'../../sample/project/Assets/Linked/BundledRes/map/battle01.asset'),'rb').read())
def mapfile(paths): return json.dumps({"class":"MapData","fields":{"spawns":[{"name":"s","points":[{"id":1}]}],"rooms":[{"id":1,"paths":paths},{"id":2,"spawn":0}]}})
put('map_data','curves.asset',mapfile([{"id":2,"totalDist":9,"path":[{"sp":[0,0,0],"dist":4,"ctrlPs":[[1,0,2],[3,0,2]]},{"sp":[4,1,0],"dist":5,"ctrlPs":[[5,0,1]],"banRotation":True},{"sp":[8,0,3],"speed":3}]}]))
put('map_data','unfollowable.asset',mapfile([{"id":2,"totalDist":1e39,"path":[{"sp":[0,0,0],"dist":0,"ctrlPs":[[1,0,0],[2,0,0],[3,0,0]]},{"sp":[0,0,0],"dist":-1,"type":42},{"sp":[1e38,0,0],"speed":-5}]},{"id":9,"path":[]}]))
put('map_data','deep.json',deep(300,'{"class":"MapData","fields":{"rooms":','}}'))
# zips
def z(entries, method=zipfile.ZIP_DEFLATED):
    b=io.BytesIO()
    with zipfile.ZipFile(b,'w',method) as zf:
        for n,c in entries: zf.writestr(n,c)
    return bytearray(b.getvalue())
def claim(data, name, size):
    name=name.encode()
    for sig,off,lenoff,nameoff in ((b'PK\x03\x04',22,26,30),(b'PK\x01\x02',24,28,46)):
        i=data.find(sig)
        while i>=0:
            l=struct.unpack_from('<H',data,i+lenoff)[0]
            if data[i+nameoff:i+nameoff+l]==name: struct.pack_into('<I',data,i+off,size)
            i=data.find(sig,i+1)
    return bytes(data)
bundles=sorted(glob.glob(pack+'/package/StreamingAssets/bundle/*'))+sorted(glob.glob(pack+'/release/android/bundle/*'))
for t in ('bundle_archive','zip_archive','unzip'):
    for i,f in enumerate(bundles): put(t,'bundle%d.zip'%i,open(f,'rb').read())
    put(t,'claims-4gib.zip',claim(z([('a.bin',b'a'*100)],zipfile.ZIP_STORED),'a.bin',0xFFFFFFF0))
    put(t,'claims-less.zip',claim(z([('a.bin',b'z'*5000)]),'a.bin',100))
    put(t,'folders.zip',bytes(z([('sub/',b''),('sub/x.lua',b'return 1'),('top.txt',b'top')])))
put('unzip','hostile.zip',bytes(z([('ok.txt',b'ok'),('../x',b'evil'),('/abs.txt',b'evil'),('a\\..\\..\\x',b'e'),('link/x.txt',b'through the link'),('C:x',b'e')])))
put('bundle_archive','assets.zip',bytes(z([('Assets/Linked/BundledRes/ui/main.prefab',b'{"name": "main"}'),('Assets/Linked/BundledRes/config/w.asset',b'{"class":"Nope"}'),('Assets/Linked/BundledRes/a.spriteatlas',b'{"sprites":[]}'),('Assets/Linked/Scenes/S.scene.json',b'{"objects":[]}')])))
# lua json
for name,text in {'numbers':'[0.1,2.2250738585072011e-308,4.9e-324,1.7976931348623157e308,0e100,-9223372036854775809,9223372036854775808,9007199254740993,1e2,-0]',
    'tiny':'[0.'+'0'*400+'1]','surrogates':'["\\ud83d\\ude00","\\ud7ff","x"]','lone':'["\\udc00"]',
    'object':'{"name":"gun","stats":{"dmg":12.5,"ids":[1,2,3e1,null]},"ok":[true,false],"u":"\\u00e9x","1":2}',
    'deep':deep(1001),'holes':'[1,null,3,{"a":null}]'}.items(): put('lua_json',name+'.json',text)
# format
for i,f in enumerate(['{0:D300000}','{0,-2147483648}','{0:0.'+'#'*600+'}','a {1:0.00} b {2,5} {2,-5}|','{3:X8}{0:x}','{1:F2}{1:N2}{1:P1}','{{0}} }} {9}','{5:#,##0.##}{1:000.0}','{4:0.0}{6}{7:G}','{0:E3}']): put('format','f%d.txt'%i,f)
# byte ranges: two bytes of size, then the header
for i,h in enumerate(['bytes=0-9','bytes=10-','bytes=-30','Bytes=0-1','bytes=5-2','bytes=0-1,5-6','bytes=--1','bytes=99999999999999999999-','items=0-1','bytes=-0']): put('byte_range','r%d'%i,b'\x00\x65'+h.encode())
# signed releases: STATEMENT \0 SIGNATURE, signed with the key of tests/fuzz/release_signature.cpp
import subprocess, tempfile
fuzz_key=b'-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIMFVBTTVN/wMlzNJnSLTrgx1OVoIEOKnjuDMtkC3/q1D\n-----END PRIVATE KEY-----\n'
def sign(message):
    with tempfile.TemporaryDirectory() as d:
        open(d+'/k.pem','wb').write(fuzz_key); open(d+'/m','wb').write(message)
        return subprocess.run(['openssl','pkeyutl','-sign','-inkey',d+'/k.pem','-rawin','-in',d+'/m'],check=True,capture_output=True).stdout
import base64
def seed(name): return open(os.path.join(root,'manifest_parse',name),'rb').read()
released=seed('release.json')
statement=b'salvo-release 1\nversion 1001010\nplatform android\nmanifest-size 1234\nmanifest-sha256 '+b'ab'*32+b'\n'
expiring=statement+b'expires 1767225600\n'
sig=base64.b64encode(sign(statement))
for name,message,signature in [('signed',statement,sig+b'\n'),('expiring',expiring,base64.b64encode(sign(expiring))),
        ('unsigned',statement,b''),('other-bytes',expiring,sig),('not-a-statement',b'{}',base64.b64encode(sign(b'{}')))]:
    put('release_signature',name,message+b'\0'+signature)
# remote manifest against the installed one: LOCAL \0 REMOTE
packaged=seed('packaged.json')
put('manifest_diff','update',packaged+b'\0'+released)
put('manifest_diff','same',released+b'\0'+released)
put('manifest_diff','from-nothing',b'{"packs":[],"files":[],"scenes":[],"spritePacks":[],"bundleRules":null}\0'+released)
put('manifest_diff','background','{"packs":[{"name":"a","checksum":1,"location":2,"packageType":2,"files":["x.prefab"],"dependencies":[]}],"files":[],"scenes":[{"name":"S","bundle":"a","packageType":1}],"spritePacks":[],"bundleRules":null}\0{"packs":[{"name":"a","checksum":2,"location":2,"files":["x.prefab"],"dependencies":["b"]}],"files":[{"name":"f","checksum":3,"size":1}],"scenes":[{"name":"S","bundle":"b"}],"spritePacks":[{"name":"p","realName":"r"}],"bundleRules":[]}')
# HTTP answers: a byte of kind (1 stream, 2 resume), then lines; "\x01" lines are body bytes
for name,kind,answer in [('whole',0,'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n\x01hello'),
        ('folded',0,'HTTP/1.1 200 OK\r\nX-Pad: a\r\n \r\nContent-Length: 5\r\n\r\n\x01hello'),
        ('resumed',2,'HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-14/15\r\nContent-Length: 5\r\n\r\n\x01hello'),
        ('resumed-folded',2,'HTTP/1.1 206 Partial Content\r\nX-Pad: a\r\n \r\nContent-Range: bytes 10-14/15\r\n\r\n\x01hello'),
        ('ignored-range',2,'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n\x01hello'),
        ('redirect',0,'HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\n\x01moved\nHTTP/2 200 \r\ncontent-length: 2\r\n\r\n\x01ok'),
        ('interim',0,'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n\x01a\n\x01b'),
        ('trailer',2,'HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-11/12\r\n\r\n\x01ab\nContent-Range: bytes 0-1/2\r\n\r\n'),
        ('error',0,'HTTP/1.1 404 Not Found\r\n\r\n\x01missing'),
        ('stream',1,'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n\x01hello'),
        ('stream-resumed',3,'HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-14/15\r\n\r\n\x01hello'),
        ('stream-folded',3,'HTTP/1.1 206 Partial Content\r\n \r\nContent-Range: bytes 10-14/15\r\n\r\n\x01hello'),
        ('stream-whole-already',3,'HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */10\r\n\r\n')]:
    put('http_answer',name,bytes([kind])+answer.encode())
# salvo-serve's record of a release: NAME \0 FOLDER \0 VERSION_JSON
version=seed_version=open(os.path.join(root,'gateway_answer','version.json'),'rb').read()
for name,rname,folder,text in [('unnamed','','release',version),('named','next','1.0.1010',version),
        ('latin1-folder','',b'caf\xe9','{"MainVersion":100,"SubVersion":1}'),
        ('latin1-name',b'caf\xe9','release',version),
        ('minimal','x','r','{"MainVersion":100,"SubVersion":1}')]:
    enc=lambda v: v if isinstance(v,bytes) else v.encode()
    put('serve_records',name,enc(rname)+b'\0'+enc(folder)+b'\0'+enc(text))
# Lua chunks as modules: the sample's scripts, small ones, and a precompiled chunk (refused)
for f in glob.glob(os.path.join(os.path.dirname(root),'..','..','sample','project','Assets','Code','Lua','**','*.lua'),recursive=True)[:6]:
    put('lua_module',os.path.basename(f),open(f,'rb').read())
for name,text in {'table':'return {a = 1, f = function(x) return x * 2 end}','loop':'local n = 0 while true do n = n + 1 end',
    'rep':'return ("x"):rep(1 << 40)','error':'error(setmetatable({}, {__tostring = function() return "t" end}))',
    'globals':'return GHelper.HashString("x") .. os.exit()','syntax':'return {'}.items(): put('lua_module',name+'.lua',text)
src=os.path.join(root,'..','compiled.lua')
open(src,'w').write('return function(a) return a + 1 end')
try:
    put('lua_module','compiled.luac',subprocess.run(['luac5.4','-o','-',src],capture_output=True,check=True).stdout)
except (OSError, subprocess.CalledProcessError): pass
os.remove(src)
# members called with fuzzed values: the bytes pick members and values
for i in range(8): put('lua_members','m%d'%i,bytes((i*37+k*11)%256 for k in range(64)))
# settings applied: the app settings seeds and values out of their ranges
for f in glob.glob(os.path.join(root,'app_settings','*')): put('settings_apply',os.path.basename(f),open(f,'rb').read())
put('settings_apply','ranges.json','{"update":{"unpackMaxBytes":1e30,"unpackRatio":-5,"parallelDownloads":2147483648,"manifestStallSeconds":1e300,"publicKeys":"x,,y"},"platform":{"desktop":{"obb":{"totalBytes":1e30,"bytesPerSecond":-1},"rewarded":{"loadDelayMs":-1}}},"app":{"id":12}}')
